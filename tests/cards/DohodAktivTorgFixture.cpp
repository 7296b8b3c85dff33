#include "DohodAktivTorgFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include "DataM.h"

void CardsTest::SetUp() {
    AppContext ctx;
    ctx.programDir = dir.path() + QLatin1Char('/');
    ctx.dialogs = &dialogs;
    ctx.shell = &shell;
    // Nothing listens there: the start-up version check fails at once.
    ctx.updateBaseUrl = QStringLiteral("http://127.0.0.1:9");
    ctx.updateTimeoutMs = 300;
    prog = std::make_unique<Program>(ctx);
    dm().createDB(ctx.dbDir(), QStringLiteral("bukhton.db"));
    dm().connect(ctx.dbDir() + QStringLiteral("bukhton.db"));
    dm().CreateFunc();
    bookId = addBook(2024, true);
    steps = new QObject;
    dialogs.reset();
}

void CardsTest::TearDown() {
    EXPECT_EQ(pending, 0) << "a step for a modal window never ran";
    delete steps;
    prog.reset();
}

void CardsTest::exec(const QString& sql) {
    dm().FDConn.exec(sql);
}

QString CardsTest::scalar(const QString& sql) {
    Query q(dm().FDConn);
    q.setSql(sql);
    q.open();
    return q.eof() ? QStringLiteral("<no row>") : q.field(0).asString();
}

int CardsTest::count(const QString& table) {
    return scalar("SELECT count(*) FROM " + table).toInt();
}

int CardsTest::addBook(int year, bool active) {
    exec(QStringLiteral("INSERT INTO S_YEAR(NAME, YEAR, DATE, DEFLT) VALUES('КУДИР УСН', %1, '01.01.%1', %2)")
             .arg(year)
             .arg(active ? "'*'" : "NULL"));
    return scalar("SELECT max(ID) FROM S_YEAR").toInt();
}

void CardsTest::whenModal(QWidget* target, std::function<void()> step) {
    QPointer<QWidget> t(target);
    whenModal([t](QWidget* w) { return w && w == t; }, std::move(step));
}

void CardsTest::whenModal(std::function<bool(QWidget*)> match, std::function<void()> step) {
    ++pending;
    auto* timer = new QTimer(steps);
    auto* clock = new QElapsedTimer;
    clock->start();
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [this, timer, clock, match, step] {
        QWidget* active = QApplication::activeModalWidget();
        if (match(active)) {
            timer->stop();
            delete clock;
            timer->deleteLater();
            --pending;
            step();
            return;
        }
        if (clock->elapsed() > 10000) {
            timer->stop();
            delete clock;
            timer->deleteLater();
            ADD_FAILURE() << "the expected modal window did not come; active: "
                          << (active ? active->metaObject()->className() : "none");
            // Unblock whatever waits, so the test ends instead of hanging.
            while (QWidget* m = QApplication::activeModalWidget())
                m->close();
        }
    });
    timer->start();
}

void CardsTest::click(QAbstractButton* b) {
    ASSERT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
}

void CardsTest::pressEsc(QWidget* w) {
    QTest::keyClick(w, Qt::Key_Escape);
}

void CardsTest::typeInto(QWidget* edit, const QString& text) {
    QWidget* target = edit;
    if (auto* le = edit->findChild<QLineEdit*>()) target = le;
    target->setFocus();
    QTest::keySequence(target, QKeySequence::SelectAll);
    // keyClicks knows Latin letters only; Cyrillic goes in as key events carrying their text.
    for (const QChar ch : text) {
        if (ch.unicode() < 128)
            QTest::keyClick(target, ch.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
    // Leaving the box makes it take the typed value, as moving to the next field does.
    QTest::keyClick(target, Qt::Key_Tab);
}

QColor captionColour(QAbstractButton* b) {
    return b->palette().color(QPalette::Active, QPalette::WindowText);
}
