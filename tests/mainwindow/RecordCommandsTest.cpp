/*
 * Drives the record commands of the three registers (new, edit, copy, delete) through menu
 * actions, toolbar buttons, keys, the mouse and direct calls, and checks what reaches the card,
 * the dialogs and the database. Recording cards take the place of the edit windows, so an opened
 * card shows up as a stored call with a record id, an act string and a sender. The fixture
 * attaches the cards, fills the book and starts the main window; a test then selects a row, queues
 * answers for the questions and looks at the outcome. Row 0 of a filled grid is a heading, so
 * records begin at row 1.
 */
#include <QAction>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "MainWindowFixture.h"

namespace {

// `text` with the locale's digit grouping where it shows "_".
QString grouped(QString text) {
    // Expected texts mark grouping with "_" so that they do not depend on the separator the locale
    // uses; the decimal comma stays fixed in the text.
    return text.replace(QLatin1Char('_'), QLocale().groupSeparator());
}

// Counts records only: a heading row has an empty column 0 and is skipped. cell() takes the column
// first, then the row.
int recordRows(const RegisterModel& m) {
    int n = 0;
    for (int r = 0; r < m.rowCount(); ++r)
        if (!m.cell(0, r).isEmpty()) ++n;
    return n;
}

} // namespace

class RecordCommandsTest : public MainWindowTest {
protected:
    void SetUp() override {
        // The base set-up comes first, since the views used below belong to the window it
        // prepares.
        MainWindowTest::SetUp();
        registerView("Dohod")->setCard(&dohodCard);
        registerView("Aktiv")->setCard(&aktivCard);
        registerView("Torg")->setCard(&torgCard);
        startWithBook();
        // Both entries fall in the first quarter, so the income grid reads heading, alpha, beta:
        // rows 0, 1 and 2. The tests below select by these positions.
        alpha = addKniga(1, "+", "2024-01-10", "100", "Альфа", "Услуги", "Договор 5", "17");
        beta = addKniga(1, "-", "2024-01-20", "40", "Бета", "Аренда", "Счёт 9");
        // The asset and the fee are the only records of their registers, so each stands at row 1
        // under its own heading.
        asset = addAktiv(2, "Станок", "2024-04-03", "", "90000", "0", "100", "90000");
        fee = addTorg(3, "2024-07-05", "88", "3 квартал 2024", "1200");
        start();
    }
    // The views are given the addresses of these cards, so the cards must last as long as commands
    // can run.
    RecordingCard dohodCard, aktivCard, torgCard;
    int alpha = 0, beta = 0, asset = 0, fee = 0;
};

TEST_F(RecordCommandsTest, NewOpensAnEmptyCardOfTheView) {
    command("acDohod");
    // The three registers are reached in three ways: a menu action, a toolbar button and a direct
    // call. None needs a selected row.
    main->findChild<QAction*>("acNewDohod")->trigger();
    part<QToolButton>(registerView("Aktiv"), "btNew")->click();
    registerView("Torg")->newRecord(main);
    ASSERT_EQ(dohodCard.calls.size(), 1);
    EXPECT_EQ(dohodCard.calls[0].row, 0);
    // A new record also arrives as "Copy"; row 0 is what tells it from a copy, which carries the
    // id of its source.
    EXPECT_EQ(dohodCard.calls[0].act, "Copy");
    EXPECT_EQ(dohodCard.calls[0].sender, main->findChild<QAction*>("acNewDohod"));
    ASSERT_EQ(aktivCard.calls.size(), 1);
    EXPECT_EQ(aktivCard.calls[0].row, 0);
    ASSERT_EQ(torgCard.calls.size(), 1);
    // The sender is whatever was passed in: the action itself for the menu command above, the main
    // window for this direct call.
    EXPECT_EQ(torgCard.calls[0].sender, main);
}

TEST_F(RecordCommandsTest, EditCopyAndDeleteWaitForTheFirstSelection) {
    command("acDohod");
    RegisterView* v = registerView("Dohod");
    EXPECT_FALSE(part<QToolButton>(v, "btEdit")->isEnabled());
    EXPECT_FALSE(part<QToolButton>(v, "btDel")->isEnabled());
    EXPECT_FALSE(part<QToolButton>(v, "btCopy")->isEnabled());
    // Calling the methods directly goes round the disabled buttons, so the views themselves must
    // refuse the command.
    registerView("Dohod")->editRecord(main);
    registerView("Dohod")->copyRecord(main);
    registerView("Dohod")->deleteRecord();
    EXPECT_TRUE(dohodCard.calls.isEmpty());
    // The delete stops before its question, not after it.
    EXPECT_TRUE(dialogs.questions.isEmpty());
    // On a record row, a disabled button still stops its command.
    selectRow(v, 1);
    // Selecting the row has enabled the button; switching it off by hand shows that the command
    // looks at the button's state and not only at the selection.
    part<QToolButton>(v, "btEdit")->setEnabled(false);
    registerView("Dohod")->editRecord(main);
    EXPECT_TRUE(dohodCard.calls.isEmpty());
    registerView("Aktiv")->editRecord(main);
    EXPECT_TRUE(aktivCard.calls.isEmpty());

    // The trade-fee toolbar is ready from the start.
    EXPECT_TRUE(part<QToolButton>(registerView("Torg"), "btEdit")->isEnabled());
    EXPECT_TRUE(part<QToolButton>(registerView("Torg"), "btDel")->isEnabled());
    EXPECT_TRUE(part<QToolButton>(registerView("Torg"), "btCopy")->isEnabled());
    EXPECT_FALSE(part<QToolButton>(registerView("Aktiv"), "btEdit")->isEnabled());

    // A double click first selects the row, then edits its record.
    part<QTableView>(registerView("Dohod"), "gr")->scrollToTop();
    // The scrolling and layout must settle first, or the rectangle read next could be out of date.
    QApplication::processEvents();
    // Row 2 is beta. The rectangle is in viewport coordinates, which is why the clicks go to
    // viewport() and not to the table.
    const QRect cell = part<QTableView>(registerView("Dohod"), "gr")->visualRect(v->gridModel->index(2, 3));
    QTest::mouseClick(part<QTableView>(registerView("Dohod"), "gr")->viewport(), Qt::LeftButton, {},
                      cell.center());
    QTest::mouseDClick(part<QTableView>(registerView("Dohod"), "gr")->viewport(), Qt::LeftButton, {},
                       cell.center());
    EXPECT_TRUE(part<QToolButton>(v, "btEdit")->isEnabled());
    EXPECT_TRUE(part<QToolButton>(v, "btCopy")->isEnabled());
    ASSERT_FALSE(dohodCard.calls.isEmpty());
    // Alpha was selected before, so beta's id shows that the edit took the row under the mouse.
    EXPECT_EQ(dohodCard.calls.last().row, beta);
    EXPECT_EQ(dohodCard.calls.last().act, "");
    EXPECT_EQ(dohodCard.calls.last().sender, main);
}

TEST_F(RecordCommandsTest, CommandsOnAHeadingRowDoNothing) {
    struct Case {
        RegisterView* view;
        RecordingCard* card;
    };
    command("acDohod");
    // These two pages are not shown in this test, so their grids are filled directly.
    registerView("Aktiv")->update(QString());
    registerView("Torg")->update(QString());
    for (const Case& c : {Case{registerView("Dohod"), &dohodCard}, Case{registerView("Aktiv"), &aktivCard},
                          Case{registerView("Torg"), &torgCard}}) {
        // A selected heading enables the buttons too, so it is the command that must notice there
        // is no record behind the row.
        selectRow(c.view, 0);
        ASSERT_TRUE(c.view->gridModel->cell(0, 0).isEmpty()) << "row 0 is a heading";
        ASSERT_TRUE(part<QToolButton>(c.view, "btEdit")->isEnabled());
        part<QToolButton>(c.view, "btEdit")->click();
        part<QToolButton>(c.view, "btCopy")->click();
        part<QToolButton>(c.view, "btDel")->click();
        EXPECT_TRUE(c.card->calls.isEmpty()) << c.view->objectName().toStdString();
    }
    EXPECT_TRUE(dialogs.questions.isEmpty());
    EXPECT_EQ(scalar("SELECT count(*) FROM KNIGA"), "2");
}

TEST_F(RecordCommandsTest, CopyAsksFirstAndOpensTheCardOnTheRecord) {
    command("acDohod");
    selectRow(registerView("Dohod"), 1);
    // Answers are used in order: the first click is refused and opens nothing, the second is
    // accepted.
    dialogs.answers = {false, true};
    part<QToolButton>(registerView("Dohod"), "btCopy")->click();
    EXPECT_TRUE(dohodCard.calls.isEmpty());
    part<QToolButton>(registerView("Dohod"), "btCopy")->click();
    EXPECT_EQ(dialogs.questions, QStringList(2, "Создать новую запись на основе выделенной?"));
    ASSERT_EQ(dohodCard.calls.size(), 1);
    EXPECT_EQ(dohodCard.calls[0].row, alpha);
    EXPECT_EQ(dohodCard.calls[0].act, "Copy");

    command("acAktiv");
    selectRow(registerView("Aktiv"), 1);
    // One answer is enough for the two clicks below, because editing asks nothing and only the
    // copy takes it.
    dialogs.answers = {true};
    part<QToolButton>(registerView("Aktiv"), "btEdit")->click();
    part<QToolButton>(registerView("Aktiv"), "btCopy")->click();
    ASSERT_EQ(aktivCard.calls.size(), 2);
    EXPECT_EQ(aktivCard.calls[0].row, asset);
    EXPECT_EQ(aktivCard.calls[0].act, "");
    EXPECT_EQ(aktivCard.calls[1].act, "Copy");
}

// The question names the amount; "Нет" leaves the register as shown, its filter with it.
TEST_F(RecordCommandsTest, DeleteAnsweredNoKeepsTheRecordAndTheFilteredView) {
    command("acDohod");
    // The lower-case filter finds "Альфа", so case does not matter. Beta drops out, while the
    // heading stays and keeps alpha at row 1.
    keyFilter(part<QLineEdit>(registerView("Dohod"), "filter"), "альф");
    ASSERT_EQ(recordRows(*registerView("Dohod")->gridModel), 1);
    selectRow(registerView("Dohod"), 1);
    dialogs.answers = {false};
    part<QToolButton>(registerView("Dohod"), "btDel")->click();
    EXPECT_EQ(dialogs.questions,
              QStringList{"Удалить выделенные данные?\r\n10.01.2024,   17\r\nАльфа\r\nУслуги\r\n"
                          "Договор 5\r\nДоход: 100,00 ₽"});
    EXPECT_EQ(scalar("SELECT count(*) FROM KNIGA"), "2");
    // A reload without the filter would bring beta back and give 2 here.
    EXPECT_EQ(recordRows(*registerView("Dohod")->gridModel), 1);
    EXPECT_EQ(part<QLineEdit>(registerView("Dohod"), "filter")->text(), "альф");
}

// The keys of the reference lists work in the registers too: Ins, F2 or Enter, Del.
TEST_F(RecordCommandsTest, RegistersAnswerInsF2EnterAndDel) {
    command("acDohod");
    RegisterView* v = registerView("Dohod");
    auto* grid = part<QTableView>(v, "gr");
    selectRow(v, 1);
    // The keys belong to the grid, so it takes the focus before they are sent.
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Insert);
    QTest::keyClick(grid, Qt::Key_F2);
    QTest::keyClick(grid, Qt::Key_Return);
    ASSERT_EQ(dohodCard.calls.size(), 3);
    // Ins ignores the selection: alpha is selected, yet the card opens with row 0.
    EXPECT_EQ(dohodCard.calls[0].row, 0);
    EXPECT_EQ(dohodCard.calls[0].act, "Copy");
    EXPECT_EQ(dohodCard.calls[1].row, alpha);
    EXPECT_EQ(dohodCard.calls[1].act, "");
    EXPECT_EQ(dohodCard.calls[2].row, alpha);
    // Del goes through the same confirmation as the button and needs a queued "yes" to remove
    // alpha.
    dialogs.answers = {true};
    QTest::keyClick(grid, Qt::Key_Delete);
    EXPECT_EQ(dialogs.questions.size(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM KNIGA WHERE ID=%1").arg(alpha)), "0");
}

TEST_F(RecordCommandsTest, DeleteAnsweredYesRemovesTheRecord) {
    command("acDohod");
    selectRow(registerView("Dohod"), 2);
    dialogs.answers = {true};
    part<QToolButton>(registerView("Dohod"), "btDel")->click();
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM KNIGA WHERE ID=%1").arg(beta)), "0");
    // Two rows remain of three: the quarter heading and alpha.
    EXPECT_EQ(rows(*registerView("Dohod")->gridModel).size(), 2);

    // The trade fee grid has no column 8: the question ends with an empty line.
    command("acTorgSbor");
    selectRow(registerView("Torg"), 1);
    dialogs.answers = {true};
    part<QToolButton>(registerView("Torg"), "btDel")->click();
    EXPECT_EQ(dialogs.questions.last(), grouped("Удалить выделенные данные?\r\n05.07.2024,   88\r\n3 квартал "
                                                "2024\r\n\r\n\r\nУплачено: 1_200,00 ₽"));
    EXPECT_EQ(scalar("SELECT count(*) FROM TORG"), "0");
    // Its quarter heading went with it.
    EXPECT_EQ(registerView("Torg")->gridModel->rowCount(), 0);

    command("acAktiv");
    selectRow(registerView("Aktiv"), 1);
    dialogs.answers = {true};
    part<QToolButton>(registerView("Aktiv"), "btDel")->click();
    // The three amounts are the stored 90000, 0 and 90000, each with two decimals and grouped by
    // the locale.
    EXPECT_EQ(
        dialogs.questions.last(),
        grouped("Удалить выделенные данные?\r\nСтанок\r\n\r\n03.04.2024\r\n100,00\r\nПерв. стоимость: "
                "90_000,00 ₽\r\nОст. стоимость: 0,00 ₽\r\nРасход: 90_000,00 ₽"));
    EXPECT_EQ(scalar("SELECT count(*) FROM OSNMA"), "0");
}

TEST_F(RecordCommandsTest, ADeleteRefusedByTheDatabaseIsReportedAndTheViewReloaded) {
    // RAISE(ABORT) makes SQLite fail the delete with this text, which must then appear in the
    // message after the name of the command.
    exec("CREATE TRIGGER keep BEFORE DELETE ON KNIGA BEGIN SELECT RAISE(ABORT, 'запись защищена'); END");
    command("acDohod");
    selectRow(registerView("Dohod"), 1);
    dialogs.answers = {true};
    part<QToolButton>(registerView("Dohod"), "btDel")->click();
    EXPECT_EQ(dialogs.messages, QStringList{"Ошибка БД [acDelDohodExecute]\r\nзапись защищена"});
    // Both records are in the grid again, so the failed delete has not left a gap in the view.
    EXPECT_EQ(recordRows(*registerView("Dohod")->gridModel), 2);

    exec("CREATE TRIGGER keepT BEFORE DELETE ON TORG BEGIN SELECT RAISE(ABORT, 'нельзя'); END");
    command("acTorgSbor");
    selectRow(registerView("Torg"), 1);
    dialogs.answers = {true};
    registerView("Torg")->deleteRecord();
    // The trade-fee register reports the failure under its own command name, also when
    // deleteRecord() is called directly.
    EXPECT_EQ(dialogs.messages.last(), "Ошибка БД [acDelTorgExecute]\r\nнельзя");
}
