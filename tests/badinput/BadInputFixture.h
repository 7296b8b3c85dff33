#pragma once

#include <functional>
#include <memory>
#include <ostream>

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "Program.h"
#include "TestSupport.h"

class QAbstractButton;
class QWidget;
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
class BadInputTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    TDM& dm();
    TfMain& main();
    void exec(const QString& sql);
    // First column of the first row; "<no row>" or "<null>" when there is no value.
    QString scalar(const QString& sql);
    int count(const QString& table);
    // Every table of the schema is still there and the file passes its integrity check.
    void expectTablesIntact();

    QString filesDir() const;
    QString templatePath(const QString& name) const;

    // Runs `step` once `target` is the active modal window, then closes it if the step left it
    // open. A window that never comes fails the test and closes whatever is modal.
    void whenModal(QWidget* target, std::function<void()> step);
    void click(QAbstractButton* b);
    // Types `text` as a user does: select all, then the keys, then Tab to leave the field.
    void typeInto(QWidget* w, const QString& text);
    // Pastes `text` over the field's content through the clipboard, as a user brings a long text.
    void pasteInto(QWidget* w, const QString& text);

    // The texts of one column of a register grid, record rows only (heading rows carry no ID).
    static QStringList recordColumn(const StringGridModel& m, int col);

    QTemporaryDir dir;
    RecordingDialogs dialogs;
    RecordingShell shell;
    std::unique_ptr<Program> prog;
    int bookId = 0;
    int pending = 0;
};

// Types `text` key by key into the widget that has it; letters outside ASCII arrive as key events
// carrying their text, as a keyboard layout delivers them.
void keyText(QWidget* w, const QString& text);

// Texts that look like SQL or carry the characters that a statement, a LIKE pattern or a quoted
// literal treat specially.
const QStringList& sqlLookingTexts();

// Values of a produced workbook read back with openpyxl: "sheet!A1=value" for every filled cell.
QStringList workbookCells(const QString& path);

QByteArray fileBytes(const QString& path);
void writeFile(const QString& path, const QByteArray& bytes);
