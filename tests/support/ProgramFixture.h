#pragma once

#include <functional>
#include <memory>

#include <QObject>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include "AppContext.h"
#include "Program.h"
#include "TestSupport.h"

class QAbstractButton;
class QTimer;
class QWidget;
class RegisterView;
class TDM;

// The child of `parent` named `name`, as a test reaches a window's controls; a missing one throws,
// which fails the test.
QObject* namedChild(const QObject* parent, const QString& name, const QMetaObject& type);
template <class T> T* child(const QObject* parent, const QString& name) {
    return static_cast<T*>(namedChild(parent, name, T::staticMetaObject));
}
// A control of a register page, named after its page: part<QToolButton>(view, "btEdit") is the
// income page's "btEditDohod", part<QTableView>(view, "gr", "Itog") its totals grid "grDohodItog".
template <class T> T* part(const QWidget* view, const QString& prefix, const QString& suffix = QString()) {
    return child<T>(view, prefix + view->objectName().chopped(6) + suffix);
}

// Types `text` key by key; letters outside ASCII arrive as key events carrying their text, as a
// keyboard layout delivers them (QTest::keyClicks knows Latin letters only).
void keyText(QWidget* w, const QString& text);
// Types into a filter box and presses Enter, which runs the search without waiting for the pause.
void keyFilter(QWidget* box, const QString& text);

// Closes every modal window, so that whatever waits on one returns.
void closeModalWindows();

// A key goes down or comes up where the platform delivers it: to the focus widget of `window`, or
// to the window itself when nothing in it has the focus.
void pressKey(QWidget* window, Qt::Key key);
void releaseKey(QWidget* window, Qt::Key key);
// A key pressed in a message box of its own, as a real box takes it: the box answers and closes on
// the press, so the key comes up in whatever window is in front afterwards.
void pressInMessageBox(Qt::Key key);

// The whole program, as main() builds it, in a temporary folder: recording dialogs and shell, and an
// update server address where nothing listens, so the start-up version check fails at once.
class ProgramTest : public ::testing::Test {
protected:
    void TearDown() override;

    // The context the program is built with.
    AppContext context();
    void startProgram();
    // Shows the main window as main() does and waits until its start-up steps have run.
    void showMainWindow();
    // Creates the database file, connects to it and registers ru_lower.
    void createDb();

    TDM& dm() { return *program->DM; }
    void exec(const QString& sql);
    // First column of the first row; "<no row>" when there is none, `nullText` for NULL.
    QString scalar(const QString& sql, const QString& nullText = QStringLiteral("<null>"));
    int count(const QString& table);
    int addBook(int year, bool active, const QString& name = QStringLiteral("КУДИР УСН"));

    // Runs `step` as soon as the modal window on top passes `match` and is active; the step may schedule
    // further steps for windows it opens. With `closeAfter`, the window is closed if the step left it open.
    // A window that never comes fails the test and closes whatever is modal, so nothing hangs.
    // Returns the watching timer: deleting it cancels the step.
    QTimer* whenModal(std::function<bool(QWidget*)> match, std::function<void()> step,
                      QWidget* closeAfter = nullptr);
    QTimer* whenModal(QWidget* target, std::function<void()> step, bool closeAfter);
    // Opens `window` modally through `open` and runs `inside` while it is up; closes it afterwards
    // when it is still open.
    void withModal(QWidget* window, const std::function<void()>& open, const std::function<void()>& inside);
    // The same for a window that may not come: true when `act` opened it.
    bool opensModally(
        QWidget* window, const std::function<void()>& act, const std::function<void()>& inside = [] {});

    void click(QAbstractButton* b);

    // The main window's register page named `name` ("Dohod", "Aktiv", "Torg", "Vznos").
    RegisterView* registerView(const QString& name);
    // Runs the main window's command `name` ("acDohod", "acNewTorg", …) as its menu item or button does.
    void command(const QString& name);

    QTemporaryDir dir;
    RecordingDialogs dialogs;
    RecordingShell shell;
    std::unique_ptr<Program> program;
    // Steps scheduled for modal windows that have not run yet.
    int pending = 0;

private:
    // Owns the watching timers, so none outlives the test.
    std::unique_ptr<QObject> watchers_ = std::make_unique<QObject>();
};
