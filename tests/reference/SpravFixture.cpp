#include "SpravFixture.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "DataM.h"
#include "StringGridModel.h"
#include "TfMain.h"
#include "TfSprav.h"

void keyText(QWidget* w, const QString& text) {
    for (const QChar ch : text) {
        if (ch.unicode() < 128)
            QTest::keyClick(w, char(ch.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

void whenModal(QWidget* target, std::function<void()> step) {
    QPointer<QWidget> t(target);
    auto* timer = new QTimer;
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [t, timer, clock, step] {
        QWidget* active = QApplication::activeModalWidget();
        if (t && active == t) {
            timer->stop();
            timer->deleteLater();
            step();
            if (t && t->isVisible()) t->close();
            return;
        }
        if (clock->elapsed() > 10000) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "the expected modal window did not come; active: "
                          << (active ? active->metaObject()->className() : "none");
            while (QWidget* m = QApplication::activeModalWidget())
                m->close();
        }
    });
    timer->start();
}

void SpravTest::SetUp() {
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

void SpravTest::TearDown() {
    program.reset();
}

TfSprav& SpravTest::sprav() {
    return *program->fSprav;
}
QWidget* SpravTest::mainWindow() {
    return program->fMain.get();
}

void SpravTest::exec(const QString& sql) {
    program->DM->FDConn.exec(sql);
}

QString SpravTest::scalar(const QString& sql) {
    Query q(program->DM->FDConn);
    q.setSql(sql);
    q.open();
    if (q.eof()) return QStringLiteral("<no row>");
    return q.field(0).isNull() ? QStringLiteral("<null>") : q.field(0).asString();
}

int SpravTest::addBook(int year, bool active, const QString& name) {
    exec(QStringLiteral("INSERT INTO S_YEAR(NAME, YEAR, DATE, DEFLT) VALUES(%1, %2, '01.01.%2', %3)")
             .arg(sqlQuote(name))
             .arg(year)
             .arg(active ? QStringLiteral("'*'") : QStringLiteral("NULL")));
    return scalar(QStringLiteral("SELECT max(ID) FROM S_YEAR")).toInt();
}

int SpravTest::addEntry(const QString& table, const QString& nik, const QString& name, const QString& type) {
    exec(QStringLiteral("INSERT INTO %1(NIK, NAME, TYPE) VALUES(%2, %3, %4)")
             .arg(table, sqlQuote(nik), sqlQuote(name),
                  type == "null" ? QStringLiteral("NULL") : sqlQuote(type)));
    return scalar(QStringLiteral("SELECT max(ID) FROM ") + table).toInt();
}

void SpravTest::withList(TSpravType mode, QWidget* owner, const std::function<void(TfSprav&)>& inside) {
    bool ran = false;
    whenModal(&sprav(), [&] {
        ran = true;
        inside(sprav());
    });
    sprav().open(mode, owner ? owner : mainWindow());
    EXPECT_TRUE(ran);
}

QStringList SpravTest::names() {
    QStringList out;
    for (int r = 0; r < sprav().grid->rowCount(); ++r)
        out << sprav().grid->cell(TfSprav::StringColumn2, r);
    return out;
}

int SpravTest::rowOf(const QString& name) {
    return int(names().indexOf(name));
}

void SpravTest::clickRow(int row) {
    QTableView* g = sprav().grSprav;
    const QRect r = g->visualRect(sprav().grid->index(row, TfSprav::StringColumn2));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
    g->setFocus();
}

void SpravTest::doubleClickRow(int row) {
    QTableView* g = sprav().grSprav;
    const QRect r = g->visualRect(sprav().grid->index(row, TfSprav::StringColumn2));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, r.center());
}

void SpravTest::gridKey(Qt::Key key) {
    sprav().grSprav->setFocus();
    QTest::keyClick(sprav().grSprav, key);
}

void SpravTest::typeFilter(const QString& text) {
    sprav().filterSprav->setFocus();
    keyText(sprav().filterSprav, text);
}
