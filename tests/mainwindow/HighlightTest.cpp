#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

#include "MainWindowFixture.h"
#include "TfAktiv.h"
#include "TfDohod.h"
#include "TfTorg.h"
#include "TfVznos.h"

// The highlight marks the record the next command acts on; after a save or a delete it must sit on
// the record the user expects, never on a stranger one key away from Del.
class HighlightTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        startWithBook();
    }
    static QString currentId(RegisterView* v) {
        const QModelIndex i = part<QTableView>(v, "gr")->currentIndex();
        return i.isValid() ? v->gridModel->cell(0, i.row()) : QStringLiteral("<none>");
    }
};

TEST_F(HighlightTest, DeleteMovesToTheNextRecordOrThePreviousAtTheEnd) {
    // Two records in quarter 1 and one in quarter 2 of each register: the next record after the
    // second lies past a quarter heading.
    const int k1 = addKniga(1, "+", "2024-01-10", "100", "Альфа");
    const int k2 = addKniga(1, "+", "2024-01-20", "200", "Бета");
    const int k3 = addKniga(2, "+", "2024-04-05", "300", "Гамма");
    const int a1 = addAktiv(1, "Станок", "2024-01-03", "", "100", "0", "100", "100");
    const int a2 = addAktiv(1, "Пресс", "2024-02-03", "", "200", "0", "100", "200");
    const int a3 = addAktiv(2, "Ключ", "2024-04-03", "", "300", "0", "100", "300");
    const int t1 = addTorg(1, "2024-01-05", "1", "1 квартал 2024", "10");
    const int t2 = addTorg(1, "2024-02-05", "2", "1 квартал 2024", "20");
    const int t3 = addTorg(2, "2024-04-05", "3", "2 квартал 2024", "30");
    start();
    struct Case {
        RegisterView* view;
        const char* show;
        int first, second, last;
    };
    const Case cases[] = {{registerView("Dohod"), "acDohod", k1, k2, k3},
                          {registerView("Aktiv"), "acAktiv", a1, a2, a3},
                          {registerView("Torg"), "acTorgSbor", t1, t2, t3}};
    dialogs.defaultAnswer = true;
    for (const Case& c : cases) {
        command(c.show);
        RegisterView* v = c.view;
        const auto del = [&](int id) {
            selectRow(v, v->gridModel->findRow(0, QString::number(id)));
            part<QToolButton>(v, "btDel")->click();
        };
        del(c.second);
        EXPECT_EQ(currentId(v), QString::number(c.last)) << v->objectName().toStdString();
        del(c.last);
        EXPECT_EQ(currentId(v), QString::number(c.first)) << v->objectName().toStdString();
        // A "Нет" keeps the highlight where it was.
        dialogs.answers = {false};
        del(c.first);
        EXPECT_EQ(currentId(v), QString::number(c.first)) << v->objectName().toStdString();
    }
}

TEST_F(HighlightTest, SaveLeavesTheSavedRecordCurrentWhereverItMoved) {
    const int k1 = addKniga(1, "+", "2024-01-10", "100", "Альфа");
    addKniga(1, "+", "2024-01-20", "200", "Бета");
    addKniga(2, "+", "2024-04-05", "300", "Гамма");
    addTorg(1, "2024-01-05", "1", "1 квартал 2024", "10");
    addTorg(2, "2024-04-05", "3", "2 квартал 2024", "30");
    start();

    // The first record of quarter 1 moves to the end of quarter 2.
    command("acDohod");
    RegisterView* d = registerView("Dohod");
    selectRow(d, d->gridModel->findRow(0, QString::number(k1)));
    TfDohod* dohod = program->fDohod.get();
    withModal(
        dohod, [&] { registerView("Dohod")->editRecord(main); },
        [&] {
            child<QDateEdit>(dohod, "fDATE")->setDate(QDate(2024, 6, 30));
            click(child<QPushButton>(dohod, "btnSave"));
        });
    EXPECT_EQ(currentId(d), QString::number(k1));
    EXPECT_EQ(d->gridModel->findRow(0, QString::number(k1)), d->gridModel->rowCount() - 1);

    // A new fee paid in quarter 1 is current after its save.
    command("acTorgSbor");
    RegisterView* t = registerView("Torg");
    selectRow(t, t->gridModel->rowCount() - 1);
    TfTorg* torg = program->fTorg.get();
    withModal(
        torg, [&] { registerView("Torg")->newRecord(main); },
        [&] {
            child<QDateEdit>(torg, "fDATE")->setDate(QDate(2024, 2, 1));
            child<QLineEdit>(torg, "fDOC_NUM")->setText(QStringLiteral("77"));
            click(child<QPushButton>(torg, "btnSave"));
        });
    EXPECT_EQ(currentId(t), scalar("SELECT max(ID) FROM TORG"));
    EXPECT_TRUE(t->gridModel->cell(2, part<QTableView>(t, "gr")->currentIndex().row()).endsWith("77"));
}

// Program hands each card's save to the register of its records: that page comes up, whatever page
// was on the screen, with the saved record current.
TEST_F(HighlightTest, EachCardShowsItsOwnRegisterAfterASave) {
    const int kniga = addKniga(1, "+", "2024-01-10", "100", "Альфа");
    const int aktiv = addAktiv(1, "Станок", "2024-01-03", "", "100", "0", "100", "100");
    const int torg = addTorg(1, "2024-01-05", "1", "1 квартал 2024", "10");
    exec(QStringLiteral("INSERT INTO OPS(YEAR_ID, KV, DATE, DOC_NUM, PERIOD, OPS, TYPE, UCHET) "
                        "VALUES(%1, 1, '2024-01-15', '5', '2024', 1000, 'Ф', 1)")
             .arg(book));
    const int vznos = scalar(QStringLiteral("SELECT max(ID) FROM OPS")).toInt();
    start();
    const struct {
        RecordCard* card;
        const char* name;
        int id;
    } cases[] = {{program->fDohod.get(), "Dohod", kniga},
                 {program->fAktiv.get(), "Aktiv", aktiv},
                 {program->fTorg.get(), "Torg", torg},
                 {program->fVznos.get(), "Vznos", vznos}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        command("acNalog");
        withModal(
            c.card, [&] { c.card->Initialize(main, c.id, QString()); },
            [&] { click(child<QPushButton>(c.card, "btnSave")); });
        EXPECT_TRUE(main->registerShown(c.name));
        EXPECT_EQ(currentId(registerView(c.name)), QString::number(c.id));
        // The next key acts on the saved record, not in the filter box.
        EXPECT_EQ(main->focusWidget(), part<QTableView>(registerView(c.name), "gr"));
    }
}

// A save under a filter keeps the filter when the saved record passes it, and empties it otherwise,
// so that the saved record is always shown and the box says what the rows are.
TEST_F(HighlightTest, ASaveUnderAFilterShowsTheSavedRecord) {
    const int alpha = addKniga(1, "+", "2024-01-10", "100", "Альфа");
    addKniga(1, "+", "2024-01-20", "200", "Бета");
    start();
    command("acDohod");
    RegisterView* d = registerView("Dohod");
    auto* filter = part<QLineEdit>(d, "filter");
    keyFilter(filter, "альф");
    TfDohod* dohod = program->fDohod.get();
    withModal(
        dohod, [&] { dohod->Initialize(main, alpha, QString()); },
        [&] { click(child<QPushButton>(dohod, "btnSave")); });
    EXPECT_EQ(filter->text(), "альф");
    EXPECT_EQ(rows(*d->gridModel).size(), 2) << "the heading and the saved record";
    EXPECT_EQ(currentId(d), QString::number(alpha));

    keyFilter(filter, "бет");
    withModal(
        dohod, [&] { dohod->Initialize(main, alpha, QString()); },
        [&] { click(child<QPushButton>(dohod, "btnSave")); });
    EXPECT_EQ(filter->text(), "");
    EXPECT_EQ(rows(*d->gridModel).size(), 3);
    EXPECT_EQ(currentId(d), QString::number(alpha));
}
