/*
 * Checks the keys of the reference list: Tab to change a type or the active book, Del to delete,
 * and typing in the filter box. Rows are prepared before the list opens, then each test sends keys
 * through the fixture and compares three things: the stored values, the cells the grid shows and
 * the messages or questions raised. Messages pile up until dialogs.reset(), so a check of the
 * whole list also proves that nothing else was reported.
 */
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "DataM.h"
#include "SpravFixture.h"
#include "StringGridModel.h"
#include "TfMain.h"
#include "TfSprav.h"

namespace {

// Looks through labels at any depth for exactly this text; a hidden label counts too.
bool mainShowsLabel(QWidget* main, const QString& text) {
    for (QLabel* l : main->findChildren<QLabel*>())
        if (l->text() == text) return true;
    return false;
}

} // namespace

// The entry starts with a NULL type, and three presses walk the whole cycle: "+", "-", then an
// empty string rather than NULL. The second client proves that only the selected row is updated.
TEST_F(SpravTest, TabCyclesTheTypeOfTheSelectedEntryAndKeepsTheRow) {
    addEntry("S_CLIENT", "Альфа", "ООО Альфа", "+");
    const int id = addEntry("S_CLIENT", "Бета", "ООО Бета", "null");
    withList(TSpravType::stClient, nullptr, [&](TfSprav& s) {
        EXPECT_EQ(s.windowTitle(), "Клиенты");
        clickRow(rowOf("Бета"));
        QStringList seen;
        for (int i = 0; i < 3; ++i) {
            gridKey(Qt::Key_Tab);
            seen << scalar(QString("SELECT TYPE FROM S_CLIENT WHERE ID=%1").arg(id));
            // The list is reloaded and still shows the new type on the same row.
            EXPECT_EQ(s.grid->cell(TfSprav::StringColumn3, rowOf("Бета")),
                      seen.last() == "<null>" ? "" : seen.last());
            // Tab would normally move the focus on; the grid has to keep it.
            EXPECT_EQ(child<QTableView>(&s, "grSprav")->focusWidget(), child<QTableView>(&s, "grSprav"));
        }
        EXPECT_EQ(seen, QStringList({"+", "-", ""}));
        EXPECT_EQ(scalar("SELECT TYPE FROM S_CLIENT WHERE NIK='Альфа'"), "+");

        // Tab pressed in the filter box moves the focus into the grid, where the key comes up;
        // that switches nothing.
        child<QLineEdit>(&s, "filterSprav")->setFocus();
        // Press and release are sent separately because the focus changes between them: the box
        // gets the press, the grid only the release.
        QTest::keyPress(child<QLineEdit>(&s, "filterSprav"), Qt::Key_Tab);
        EXPECT_EQ(s.focusWidget(), child<QTableView>(&s, "grSprav"));
        QTest::keyRelease(child<QTableView>(&s, "grSprav"), Qt::Key_Tab);
        // Still the empty string the third press left; one more switch would have made it "+".
        EXPECT_EQ(scalar(QString("SELECT TYPE FROM S_CLIENT WHERE ID=%1").arg(id)), "");
    });
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
}

TEST_F(SpravTest, TabOnABookMakesItTheOnlyActiveOneAndTheMainWindowFollows) {
    const int old = addBook(2023, true, "Книга 2023");
    const int next = addBook(2024, false, "Книга 2024");
    addBook(2022, false, "Книга 2022");
    withList(TSpravType::stBook, nullptr, [&](TfSprav& s) {
        EXPECT_EQ(s.windowTitle(), "Выбор книги");
        // Newest year first, the year column shown.
        EXPECT_EQ(names(), QStringList({"Книга 2024", "Книга 2023", "Книга 2022"}));
        EXPECT_FALSE(child<QTableView>(&s, "grSprav")->isColumnHidden(TfSprav::StringColumn1));
        EXPECT_EQ(s.grid->cell(TfSprav::StringColumn1, 0), "2024");

        clickRow(rowOf("Книга 2024"));
        gridKey(Qt::Key_Tab);
        // group_concat joins the ids of all marked books, so equality with a single id proves that
        // no second book is marked.
        EXPECT_EQ(scalar("SELECT group_concat(ID) FROM S_YEAR WHERE DEFLT='*'"), QString::number(next));
        // The former active book gets NULL, not an empty string.
        EXPECT_EQ(scalar(QString("SELECT DEFLT FROM S_YEAR WHERE ID=%1").arg(old)), "<null>");
        EXPECT_TRUE(mainShowsLabel(mainWindow(), "Книга 2024"));
        EXPECT_EQ(s.grid->cell(TfSprav::StringColumn3, rowOf("Книга 2024")), "*");

        // Tab on the active book changes nothing.
        gridKey(Qt::Key_Tab);
        EXPECT_EQ(scalar("SELECT group_concat(ID) FROM S_YEAR WHERE DEFLT='*'"), QString::number(next));
    });
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
}

// Follows a delete through its possible ends: no selection, an entry in use, the user's no, the
// user's yes, and a refusal by the database. The entry in use is refused before any question; the
// database's refusal comes after the user has agreed.
TEST_F(SpravTest, DeleteChecksUsageAsksAndReportsTheDatabaseRefusal) {
    const int active = addBook(2024, true, "Текущая");
    const int feeBook = addBook(2023, false, "Прошлая");
    // This row refers to the book, so the foreign key blocks deleting it.
    exec(QString("INSERT INTO TORG(YEAR_ID, KV, DATE, SUMM, TYPE) VALUES(%1, 1, '2023-02-01', 100, '-')")
             .arg(feeBook));
    addEntry("S_CLIENT", "Ромашка", "ООО Ромашка", "+");
    addEntry("S_CLIENT", "Лютик", "ООО Лютик", "-");
    // The record names its client by short name, not by id, and that is what makes the client
    // count as used.
    exec(QString("INSERT INTO KNIGA(YEAR_ID, KV, TYPE, CLIENT, DATE, SUMM) VALUES(%1, 1, '+', 'Ромашка', "
                 "'2024-01-10', 500)")
             .arg(active));

    withList(TSpravType::stClient, nullptr, [&](TfSprav& s) {
        // Nothing has been selected since start-up: Del does nothing at all.
        gridKey(Qt::Key_Delete);
        EXPECT_TRUE(dialogs.questions.isEmpty());
        EXPECT_FALSE(child<QToolButton>(&s, "btDel")->isEnabled());

        clickRow(rowOf("Ромашка"));
        EXPECT_TRUE(child<QToolButton>(&s, "btDel")->isEnabled());
        EXPECT_TRUE(child<QToolButton>(&s, "btEdit")->isEnabled());
        gridKey(Qt::Key_Delete);
        EXPECT_EQ(dialogs.messages, QStringList({"Ромашка используется в Книге.\r\nУдаление невозможно."}));
        EXPECT_TRUE(dialogs.questions.isEmpty());

        dialogs.reset();
        clickRow(rowOf("Лютик"));
        // The prepared answer is no, so the entry must stay in the list.
        dialogs.answers = {false};
        gridKey(Qt::Key_Delete);
        EXPECT_EQ(dialogs.questions, QStringList({"Удалить выделенные данные?\r\nКлиенты: Лютик"}));
        EXPECT_EQ(names(), QStringList({"Лютик", "Ромашка"}));

        // No new click is needed: the refused delete left the row selected.
        dialogs.answers = {true};
        gridKey(Qt::Key_Delete);
        EXPECT_EQ(names(), QStringList({"Ромашка"}));
        EXPECT_TRUE(dialogs.messages.isEmpty());
    });

    dialogs.reset();
    withList(TSpravType::stBook, nullptr, [&](TfSprav&) {
        clickRow(rowOf("Прошлая"));
        dialogs.answers = {true};
        gridKey(Qt::Key_Delete);
        EXPECT_EQ(dialogs.questions, QStringList({"Удалить выделенные данные?\r\nВыбор книги: Прошлая"}));
        // ASSERT leaves the lambda at this point when the count is wrong, so the next line never
        // indexes an empty list.
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_EQ(dialogs.messages[0], "Ошибка БД [acDelRowExecute]\r\nFOREIGN KEY constraint failed");
        EXPECT_EQ(names(), QStringList({"Текущая", "Прошлая"}));
    });
}

TEST_F(SpravTest, FilterIgnoresCaseSearchesBothNamesAndBackspaceClearsIt) {
    addEntry("S_CLIENT", "Ромашка", "ООО Цветы", "+");
    addEntry("S_CLIENT", "Клён", "ИП Ромашкин", "-");
    addEntry("S_CLIENT", "Ёлка", "АО Ёлочка", "");
    addEntry("S_CLIENT", "O'Brien", "Mr O'Brien", "");
    struct Case {
        const char* typed;
        QStringList expected;
    };
    // "РОМАШ" finds Клён through its full name "ИП Ромашкин". Three spaces list all four entries
    // although no name contains such a run, so a blank filter counts as none.
    const Case cases[] = {
        {"РОМАШ", {"Клён", "Ромашка"}}, // short name of one, full name of the other
        {"ЁЛОЧ", {"Ёлка"}},
        {"o'b", {"O'Brien"}},
        {"   ", {"Ёлка", "Клён", "O'Brien", "Ромашка"}},
        {"нет такого", {}},
    };
    withList(TSpravType::stClient, nullptr, [&](TfSprav& s) {
        for (const Case& c : cases) {
            // Emptied before each case, since typeFilter itself clears nothing.
            child<QLineEdit>(&s, "filterSprav")->clear();
            typeFilter(QString::fromUtf8(c.typed));
            QStringList sorted = names();
            // Both sides are sorted the same way, so the order of the rows plays no part here.
            sorted.sort();
            QStringList expected = c.expected;
            expected.sort();
            EXPECT_EQ(sorted, expected) << c.typed;
        }
        typeFilter("ром");
        // One Backspace empties the whole box, not just its last letter, and brings all four
        // entries back.
        QTest::keyClick(child<QLineEdit>(&s, "filterSprav"), Qt::Key_Backspace);
        EXPECT_EQ(child<QLineEdit>(&s, "filterSprav")->text(), "");
        EXPECT_EQ(names().size(), 4);

        // A reload after an action (here Tab on the row) shows every entry, and so an empty box.
        typeFilter("КЛЁ");
        EXPECT_EQ(names(), QStringList({"Клён"}));
        // The filter has left one row, so row 0 is Клён.
        clickRow(0);
        gridKey(Qt::Key_Tab);
        EXPECT_EQ(names().size(), 4);
        EXPECT_EQ(child<QLineEdit>(&s, "filterSprav")->text(), "");
    });
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
}

TEST_F(SpravTest, BookFilterSearchesTheNameOnly) {
    addBook(2024, true, "Основная УСН");
    addBook(2023, false, "Патентная");
    withList(TSpravType::stBook, nullptr, [&](TfSprav&) {
        typeFilter("усн");
        EXPECT_EQ(names(), QStringList({"Основная УСН"}));
    });
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
}

// The connection is cut while the list is open. names() still works afterwards because it reads
// the grid model and not the database, so it shows that the failed Tab did not empty the grid.
TEST_F(SpravTest, ClosedConnectionKeepsTheGridAndSaysSo) {
    addEntry("S_OPER", "Продажа", "Продажа товара", "+");
    withList(TSpravType::stOper, nullptr, [&](TfSprav& s) {
        EXPECT_EQ(names(), QStringList({"Продажа"}));
        program->DM->disconnect();
        clickRow(0);
        gridKey(Qt::Key_Tab);
        EXPECT_EQ(dialogs.messages, QStringList({"База данных не доступна"}));
        EXPECT_EQ(names(), QStringList({"Продажа"}));
        EXPECT_EQ(s.windowTitle(), "Операции");
    });
}

// Both kinds of Tab switch are refused by triggers: the active book in one list, an entry's type
// in the other.
TEST_F(SpravTest, RefusedSwitchesAreReportedAndChangeNothing) {
    const int active = addBook(2024, true, "Текущая");
    addBook(2023, false, "Прошлая");
    addEntry("S_OSNOV", "Договор", "Договор поставки", "+");
    // The second statement of the active-book switch is refused after the first has run.
    exec("CREATE TRIGGER keep_old_books BEFORE UPDATE OF DEFLT ON S_YEAR WHEN NEW.DEFLT = '*' AND NEW.YEAR < "
         "2024 "
         "BEGIN SELECT RAISE(ABORT, 'старые книги закрыты'); END;");
    exec("CREATE TRIGGER fixed_types BEFORE UPDATE OF TYPE ON S_OSNOV "
         "BEGIN SELECT RAISE(ABORT, 'типы оснований не меняются'); END;");
    withList(TSpravType::stBook, nullptr, [&](TfSprav&) {
        clickRow(rowOf("Прошлая"));
        gridKey(Qt::Key_Tab);
    });
    withList(TSpravType::stOsnov, nullptr, [&](TfSprav&) {
        clickRow(0);
        gridKey(Qt::Key_Tab);
    });
    // The dialogs are not reset between the two lists, so both messages stand here in the order of
    // the key presses.
    EXPECT_EQ(dialogs.messages,
              QStringList({"Ошибка БД [change default/FormKeyUp\r\nстарые книги закрыты",
                           "Ошибка БД [change type/FormKeyUp\r\nтипы оснований не меняются"}));
    // The batch is all or nothing: the active book keeps its mark.
    EXPECT_EQ(scalar("SELECT group_concat(ID) FROM S_YEAR WHERE DEFLT='*'"), QString::number(active));
    EXPECT_EQ(scalar("SELECT TYPE FROM S_OSNOV"), "+");
}
