#include "BookOrgFixture.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include "DataM.h"

void bookOrgKeyText(QWidget* w, const QString& text) {
    for (const QChar ch : text) {
        if (ch.unicode() < 128)
            QTest::keyClick(w, char(ch.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

void BookOrgTest::SetUp() {
    AppContext ctx;
    ctx.programDir = dir.path() + QLatin1Char('/');
    ctx.dialogs = &dialogs;
    ctx.shell = &shell;
    // Nothing listens there: the version check made at start-up fails at once.
    ctx.updateBaseUrl = QStringLiteral("http://127.0.0.1:9");
    ctx.updateTimeoutMs = 300;
    program = std::make_unique<Program>(ctx);
    program->DM->createDB(ctx.dbDir(), QStringLiteral("bukhton.db"));
    program->DM->connect(ctx.dbDir() + QStringLiteral("bukhton.db"));
    program->DM->CreateFunc();
    dialogs.reset();
}

void BookOrgTest::exec(const QString& sql) {
    program->DM->FDConn.exec(sql);
}

QString BookOrgTest::scalar(const QString& sql) {
    Query q(program->DM->FDConn);
    q.setSql(sql);
    q.open();
    if (q.eof()) return QStringLiteral("<no row>");
    return q.field(0).isNull() ? QStringLiteral("<null>") : q.field(0).asString();
}

int BookOrgTest::addBook(int year, bool active, const QString& name) {
    exec(QStringLiteral("INSERT INTO S_YEAR(NAME, YEAR, DATE, DEFLT) VALUES(%1, %2, '01.01.%2', %3)")
             .arg(sqlQuote(name))
             .arg(year)
             .arg(active ? QStringLiteral("'*'") : QStringLiteral("NULL")));
    return scalar(QStringLiteral("SELECT max(ID) FROM S_YEAR")).toInt();
}

void BookOrgTest::withModal(QWidget* window, const std::function<void()>& open,
                            const std::function<void()>& inside) {
    QPointer<QWidget> target(window);
    bool ran = false;
    auto* timer = new QTimer;
    QElapsedTimer clock;
    clock.start();
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [&, timer] {
        QWidget* active = QApplication::activeModalWidget();
        if (target && active == target) {
            timer->stop();
            timer->deleteLater();
            ran = true;
            inside();
            if (target && target->isVisible()) target->close();
        } else if (clock.elapsed() > 10000) {
            timer->stop();
            timer->deleteLater();
            while (QWidget* m = QApplication::activeModalWidget())
                m->close();
        }
    });
    timer->start();
    QPointer<QTimer> guard(timer);
    open();
    if (guard) delete guard.data();
    EXPECT_TRUE(ran) << "the window did not come up modally";
}

void BookOrgTest::typeInto(QWidget* w, const QString& text) {
    QWidget* target = w;
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(w))
        if (auto* le = spin->findChild<QLineEdit*>()) target = le;
    target->setFocus();
    QTest::keySequence(target, QKeySequence::SelectAll);
    bookOrgKeyText(target, text);
    // Leaving the field makes a number box take the typed value, as moving on does.
    QTest::keyClick(target, Qt::Key_Tab);
}
