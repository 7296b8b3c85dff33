#pragma once

#include <functional>
#include <ostream>

#include <QStringList>

#include "ProgramFixture.h"
#include "TSpravType.h"

// Failures print texts as texts. Internal linkage: other test files of the same program keep their own.
static inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
static inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '[' << l.join(QStringLiteral("\", \"")).prepend('"').append('"').toStdString() << ']';
}

class TfSprav;
class QWidget;

// The whole program in a temporary folder with a fresh, connected database, for driving the
// reference list and its cards through their controls.
class SpravTest : public ProgramTest {
protected:
    void SetUp() override;

    TfSprav& sprav();
    QWidget* mainWindow();
    int addEntry(const QString& table, const QString& nik, const QString& name, const QString& type);

    // Opens the list in `mode` owned by `owner` (the main window when null), runs `inside` while it
    // is the active modal window, and closes it afterwards when it is still open.
    void withList(TSpravType mode, QWidget* owner, const std::function<void(TfSprav&)>& inside);

    // The name column of every row the list shows.
    QStringList names();
    // The name column's row of `name`, -1 when the list does not show it.
    int rowOf(const QString& name);
    // A click on the row, as the user selects it; leaves the focus in the grid.
    void clickRow(int row);
    void doubleClickRow(int row);
    // A key pressed and released in the grid.
    void gridKey(Qt::Key key);
    // Types into the filter box as the user does, key by key.
    void typeFilter(const QString& text);

    // Runs `step` once `target` is the active modal window, then closes `target` if the step left
    // it open.
    void whenModal(QWidget* target, std::function<void()> step) {
        ProgramTest::whenModal(target, std::move(step), true);
    }
};
