/*
 * Drives the whole program from a test: finds controls by object name, sends keys and clicks, and
 * fills the database through SQL. startProgram comes first, since the other steps reach the
 * windows and the database through program. Modal windows block the call that opens them, so their
 * steps are scheduled beforehand on timers that fire inside the window's own event loop. pending
 * counts the steps still waiting, and TearDown expects it to be back at zero.
 */
#include "ProgramFixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <stdexcept>

#include "DataM.h"
#include "RegisterView.h"
#include "TfMain.h"

QObject* namedChild(const QObject* parent, const QString& name, const QMetaObject& type) {
    // Searches all levels below the parent. Objects of different types may share a name, so the
    // first one of the wanted type is taken; that check is what makes the static_cast in child()
    // valid.
    for (QObject* c : parent->findChildren<QObject*>(name))
        if (type.cast(c)) return c;
    throw std::runtime_error("no " + std::string(type.className()) + " named " + name.toStdString());
}

void keyText(QWidget* w, const QString& text) {
    for (const QChar ch : text) {
        if (ch.unicode() < 128)
            QTest::keyClick(w, char(ch.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

void keyFilter(QWidget* box, const QString& text) {
    keyText(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

void closeModalWindows() {
    // Modal windows can be stacked, so the top one is asked for again after each close; every
    // window met here has to give way to close().
    while (QWidget* m = QApplication::activeModalWidget())
        m->close();
}

namespace {
QWidget* keyTarget(QWidget* window) {
    QWidget* focus = window->focusWidget();
    return focus ? focus : window;
}
} // namespace

void pressKey(QWidget* window, Qt::Key key) {
    QTest::keyPress(keyTarget(window), key);
}

void releaseKey(QWidget* window, Qt::Key key) {
    QTest::keyRelease(keyTarget(window), key);
}

void pressInMessageBox(Qt::Key key) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Бухтон"), QStringLiteral("?"),
                    QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::No);
    // show() returns at once, where exec() would block before the key could be sent.
    box.show();
    QTest::keyPress(&box, key);
    EXPECT_FALSE(box.isVisible()) << "the box did not take the key";
}

void ProgramTest::TearDown() {
    EXPECT_EQ(pending, 0) << "a step for a modal window never ran";
    // The timers go before the program, so that none is left to act on windows that are being
    // destroyed.
    watchers_.reset();
    program.reset();
}

AppContext ProgramTest::context() {
    AppContext ctx;
    ctx.folder = ProgramFolder(dir.path());
    ctx.dialogs = &dialogs;
    ctx.shell = &shell;
    ctx.updateBaseUrl = QStringLiteral("http://127.0.0.1:9");
    ctx.updateTimeoutMs = 300;
    return ctx;
}

void ProgramTest::startProgram() {
    program = std::make_unique<Program>(context());
}

void ProgramTest::showMainWindow() {
    program->fMain->show();
    EXPECT_TRUE(QTest::qWaitFor([this] { return program->fMain->startedUp(); }, 30000))
        << "the start-up did not run";
}

void ProgramTest::createDb() {
    const QString dbDir = program->ctx.folder.db();
    dm().createDB(dbDir, QStringLiteral("bukhton.db"));
    // The folder and the file name are joined as they are, so the folder path has to end with a
    // separator.
    dm().connect(dbDir + QStringLiteral("bukhton.db"));
    dm().CreateFunc();
}

void ProgramTest::exec(const QString& sql) {
    dm().execute(Statement(sql));
}

QString ProgramTest::scalar(const QString& sql, const QString& nullText) {
    const TDM::Rows q = dm().select(Statement(sql));
    if (q->eof()) return QStringLiteral("<no row>");
    return q->field(0).isNull() ? nullText : q->field(0).asString();
}

int ProgramTest::count(const QString& table) {
    return scalar(QStringLiteral("SELECT count(*) FROM ") + table).toInt();
}

int ProgramTest::addBook(int year, bool active, const QString& name) {
    // The year fills %2 in both places: 2024 gives YEAR 2024 and DATE '01.01.2024'.
    exec(QStringLiteral("INSERT INTO S_YEAR(NAME, YEAR, DATE, DEFLT) VALUES(%1, %2, '01.01.%2', %3)")
             .arg(sqlQuote(name))
             .arg(year)
             .arg(active ? QStringLiteral("'*'") : QStringLiteral("NULL")));
    return scalar(QStringLiteral("SELECT max(ID) FROM S_YEAR")).toInt();
}

QTimer* ProgramTest::whenModal(std::function<bool(QWidget*)> match, std::function<void()> step,
                               QWidget* closeAfter) {
    ++pending;
    // The step may destroy the window; the guarded pointer then turns null and the close is
    // skipped.
    QPointer<QWidget> close(closeAfter);
    auto* timer = new QTimer(watchers_.get());
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [this, timer, clock, match, step, close] {
        // This is null while no modal window is up, so match has to accept null and answer false
        // for it; the code after it uses the pointer.
        QWidget* active = QApplication::activeModalWidget();
        // The step acts as the user would, in the window once it is active: until then a focus change
        // (Tab, a click into another field) sends no focus events, and nothing that leaving a field
        // does happens. The window system activates a shown window on a later pass of the event
        // loop, which on a busy machine can come after this timer.
        if (match(active) && active->isActiveWindow()) {
            // The timer is stopped and the count lowered before the step runs, because the step
            // may open another window whose event loop would fire this timer again, or may
            // schedule steps of its own.
            timer->stop();
            timer->deleteLater();
            --pending;
            step();
            if (close && close->isVisible()) close->close();
            return;
        }
        // After ten seconds everything modal is closed so that the blocked call returns. pending
        // stays raised here: opensModally lowers it itself, and for other callers TearDown reports
        // it.
        if (clock->elapsed() > 10000) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "the expected modal window did not come up active; modal: "
                          << (active ? active->metaObject()->className() : "none")
                          << (active && !active->isActiveWindow() ? " (inactive)" : "");
            closeModalWindows();
        }
    });
    timer->start();
    return timer;
}

QTimer* ProgramTest::whenModal(QWidget* target, std::function<void()> step, bool closeAfter) {
    QPointer<QWidget> t(target);
    // Once the target is destroyed t is null, and without the test of w it would match the absence
    // of any modal window.
    return whenModal([t](QWidget* w) { return w && w == t; }, std::move(step), closeAfter ? target : nullptr);
}

void ProgramTest::withModal(QWidget* window, const std::function<void()>& open,
                            const std::function<void()>& inside) {
    EXPECT_TRUE(opensModally(window, open, inside)) << "the window did not come up modally";
}

bool ProgramTest::opensModally(QWidget* window, const std::function<void()>& open,
                               const std::function<void()>& inside) {
    bool ran = false;
    // The timer deletes itself after firing or giving up, so it is held by a guarded pointer;
    // deleting a null one later does nothing.
    QPointer<QTimer> watch = whenModal(
        window,
        [&] {
            ran = true;
            inside();
        },
        true);
    // Blocks while the window is up, and the step runs inside this call. If it returns with ran
    // still false, the window never came up for the step.
    open();
    if (!ran) {
        // The step must not outlive `ran`.
        delete watch.data();
        --pending;
    }
    return ran;
}

void ProgramTest::click(QAbstractButton* b) {
    // The assertion leaves only this method; the calling test goes on after the failure.
    ASSERT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
}

RegisterView* ProgramTest::registerView(const QString& name) {
    // "Dohod" finds the view "DohodLayout"; part() cuts those last six letters off again to name
    // the page's controls.
    return child<RegisterView>(program->fMain.get(), name + QStringLiteral("Layout"));
}

void ProgramTest::command(const QString& name) {
    child<QAction>(program->fMain.get(), name)->trigger();
}
