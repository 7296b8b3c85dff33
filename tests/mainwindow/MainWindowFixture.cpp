/*
 * Fills a temporary database for the window tests and reads the grids back as text. SetUp builds
 * the program and borrows its main window; startWithBook then creates the database and keeps the
 * new book's id in `book`. The row helpers write that id into YEAR_ID, so they come after it, and
 * rows added before start are there when the window first shows.
 */
#include "MainWindowFixture.h"

#include <QTableView>

ModalCloser::ModalCloser() {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            // Noted before close(), which may delete the widget: the pointers serve to count or
            // compare, not to call through. One tick closes one window, so nested ones go on later
            // ticks.
            closed << w;
            w->close();
        }
    });
    timer_.start();
}

void MainWindowTest::SetUp() {
    ASSERT_TRUE(dir.isValid());
    startProgram();
    main = program->fMain.get();
}

void MainWindowTest::startWithBook() {
    createDb();
    book = addBook(2024, true, QStringLiteral("КУДИР 2024"));
    addOrg(QStringLiteral("ip"), QStringLiteral("Иванов Иван Иванович"));
}

void MainWindowTest::start() {
    showMainWindow();
}

void MainWindowTest::addOrg(const QString& type, const QString& name) {
    exec(QStringLiteral("INSERT INTO S_ORG(TYPE, NAME) VALUES(%1, %2)").arg(sqlQuote(type), sqlQuote(name)));
}

int MainWindowTest::addKniga(int kv, const QString& type, const QString& date, const QString& summ,
                             const QString& client, const QString& oper, const QString& osnov,
                             const QString& doc, int uchet) {
    // Each arg() fills the lowest markers left, so the values follow the column list, not the
    // parameters. `summ` goes in unquoted and must be an SQL number such as 1.50.
    exec(QStringLiteral(
             "INSERT INTO KNIGA(YEAR_ID, KV, TYPE, CLIENT, OPER, DATE, DOC_NUM, SUMM, OSNOV, UCHET) "
             "VALUES(%1, %2, %3, %4, %5, %6, %7, %8, %9, %10)")
             .arg(book)
             .arg(kv)
             .arg(sqlQuote(type), sqlQuote(client), sqlQuote(oper), sqlQuote(date), sqlQuote(doc), summ,
                  sqlQuote(osnov))
             .arg(uchet));
    // The insert names no ID, so SQLite gives the new row the highest one.
    return scalar(QStringLiteral("SELECT max(ID) FROM KNIGA")).toInt();
}

int MainWindowTest::addAktiv(int kv, const QString& name, const QString& datePay, const QString& dateUse,
                             const QString& stoim, const QString& ostat, const QString& dolKva,
                             const QString& sumKva, int uchet) {
    exec(QStringLiteral(
             "INSERT INTO OSNMA(YEAR_ID, KV, NAME, DATE_PAY, DATE_USE, STOIM, OSTAT, DOL_KVA, SUM_KVA, "
             "TYPE, UCHET) VALUES(%1, %2, %3, %4, %5, %6, %7, %8, %9, '-', %10)")
             .arg(book)
             .arg(kv)
             .arg(sqlQuote(name), sqlQuote(datePay), sqlQuote(dateUse), stoim, ostat, dolKva, sumKva)
             .arg(uchet));
    return scalar(QStringLiteral("SELECT max(ID) FROM OSNMA")).toInt();
}

int MainWindowTest::addTorg(int kv, const QString& date, const QString& doc, const QString& period,
                            const QString& summ, int uchet) {
    exec(QStringLiteral("INSERT INTO TORG(YEAR_ID, KV, DATE, DOC_NUM, PERIOD, SUMM, TYPE, UCHET) "
                        "VALUES(%1, %2, %3, %4, %5, %6, '-', %7)")
             .arg(book)
             .arg(kv)
             .arg(sqlQuote(date), sqlQuote(doc), sqlQuote(period), summ)
             .arg(uchet));
    return scalar(QStringLiteral("SELECT max(ID) FROM TORG")).toInt();
}

QStringList MainWindowTest::rows(const QAbstractItemModel& m) {
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r) {
        QStringList cells;
        // Columns 0 and 1 are left out; an asset heading over columns 2 to 9 reads "2
        // квартал|||||||".
        for (int c = 2; c < m.columnCount(); ++c)
            cells << m.index(r, c).data().toString();
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

QStringList MainWindowTest::totals(const QAbstractItemModel& m) {
    QStringList cells;
    // Only row 0 is read, so the model must have one.
    for (int c = 2; c < m.columnCount(); ++c)
        cells << m.index(0, c).data().toString();
    return cells;
}

void MainWindowTest::selectRow(RegisterView* v, int row) {
    part<QTableView>(v, "gr")->setCurrentIndex(v->gridModel->index(row, 2));
}
