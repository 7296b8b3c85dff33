#pragma once

#include <functional>
#include <memory>
#include <ostream>

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "Program.h"
#include "TestSupport.h"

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
class SpravTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    TfSprav& sprav();
    QWidget* mainWindow();
    void exec(const QString& sql);
    // First column of the first row, "<no row>" when there is none, "<null>" for NULL.
    QString scalar(const QString& sql);
    int addBook(int year, bool active, const QString& name);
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

    QTemporaryDir dir;
    RecordingDialogs dialogs;
    RecordingShell shell;
    std::unique_ptr<Program> program;
};

// Types `text` key by key; letters outside ASCII arrive as key events carrying their text, as a
// keyboard layout delivers them.
void keyText(QWidget* w, const QString& text);

// Runs `step` once `target` is the active modal window, then closes `target` if the step left it
// open. A window that never comes fails the test and closes whatever is modal, so nothing hangs.
void whenModal(QWidget* target, std::function<void()> step);
