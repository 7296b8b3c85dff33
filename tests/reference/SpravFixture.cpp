/*
 * Prepares the program and its data for the reference tests and turns row numbers and texts into
 * clicks and keys on the list. Input goes through the table view and the filter box, while names
 * are read straight from the grid model. Row numbers hold only until the list is reloaded or
 * filtered.
 */
#include "SpravFixture.h"

#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include "StringGridModel.h"
#include "TfMain.h"
#include "TfSprav.h"

// The dialogs are reset last, so nothing recorded during start-up counts in a test.
void SpravTest::SetUp() {
    startProgram();
    createDb();
    dialogs.reset();
}

TfSprav& SpravTest::sprav() {
    return *program->fSprav;
}
QWidget* SpravTest::mainWindow() {
    return program->fMain.get();
}

// The word "null" stores SQL NULL, while an empty type stores an empty string. The returned id
// relies on the new row having the highest ID.
int SpravTest::addEntry(const QString& table, const QString& nik, const QString& name, const QString& type) {
    exec(QStringLiteral("INSERT INTO %1(NIK, NAME, TYPE) VALUES(%2, %3, %4)")
             .arg(table, sqlQuote(nik), sqlQuote(name),
                  type == "null" ? QStringLiteral("NULL") : sqlQuote(type)));
    return scalar(QStringLiteral("SELECT max(ID) FROM ") + table).toInt();
}

void SpravTest::withList(TSpravType mode, QWidget* owner, const std::function<void(TfSprav&)>& inside) {
    withModal(
        &sprav(), [&] { sprav().open(mode, owner ? owner : mainWindow()); }, [&] { inside(sprav()); });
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
    QTableView* g = child<QTableView>(&sprav(), "grSprav");
    const QRect r = g->visualRect(sprav().grid->index(row, TfSprav::StringColumn2));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
    g->setFocus();
}

// Nothing touches the view after the double click, since in a picker it closes the list.
void SpravTest::doubleClickRow(int row) {
    QTableView* g = child<QTableView>(&sprav(), "grSprav");
    const QRect r = g->visualRect(sprav().grid->index(row, TfSprav::StringColumn2));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, r.center());
}

void SpravTest::gridKey(Qt::Key key) {
    child<QTableView>(&sprav(), "grSprav")->setFocus();
    QTest::keyClick(child<QTableView>(&sprav(), "grSprav"), key);
}

void SpravTest::typeFilter(const QString& text) {
    child<QLineEdit>(&sprav(), "filterSprav")->setFocus();
    keyFilter(child<QLineEdit>(&sprav(), "filterSprav"), text);
}
