#pragma once

#include <functional>
#include <ostream>

#include <QStringList>

#include "ProgramFixture.h"

class QAbstractButton;
class QWidget;
class QAbstractItemModel;
class StringGridModel;
class TDM;
class TfMain;

// Failures print texts as texts.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '[' << l.join(QStringLiteral("\", \"")).prepend('"').append('"').toStdString() << ']';
}

// The whole program started in a temporary folder, as a user finds it: the templates beside it, a
// database with one active book of 2024 and a sole trader, the main window shown.
class BadInputTest : public ProgramTest {
protected:
    void SetUp() override;

    TfMain& main();
    // Every table of the schema is still there and the file passes its integrity check.
    void expectTablesIntact();

    QString filesDir() const;
    QString templatePath(const QString& name) const;

    // Runs `step` once `target` is the active modal window, then closes it if the step left it
    // open.
    void whenModal(QWidget* target, std::function<void()> step) {
        ProgramTest::whenModal(target, std::move(step), true);
    }
    // Types `text` as a user does: select all, then the keys, then Tab to leave the field.
    void typeInto(QWidget* w, const QString& text);
    // Pastes `text` over the field's content through the clipboard, as a user brings a long text.
    void pasteInto(QWidget* w, const QString& text);

    // The texts of one column of a register grid, record rows only (heading rows carry no ID).
    static QStringList recordColumn(const QAbstractItemModel& m, int col);

    int bookId = 0;
};

// Texts that look like SQL or carry the characters that a statement, a LIKE pattern or a quoted
// literal treat specially.
const QStringList& sqlLookingTexts();

QByteArray fileBytes(const QString& path);
void writeFile(const QString& path, const QByteArray& bytes);
