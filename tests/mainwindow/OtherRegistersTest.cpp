/*
 * Checks the asset, trade fee and contribution registers from table row to grid text. Each test
 * inserts rows by SQL, opens the register by its command and compares the quarter headings, the
 * rows under them and the totals, then types a filter that narrows the grid. Tables are dropped
 * only at the end of a test, since the register can then show nothing but the database error.
 */
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include "MainWindowFixture.h"

namespace {
QString money(double v) {
    // Expected totals pass through Money's own formatting, so they follow its currency text
    // instead of a fixed spelling.
    return Money::fromDouble(v).toCurrencyString();
}
// `text` with the locale's digit grouping where it shows "_".
QString grouped(QString text) {
    // Only the grouping varies here: "5_000,00" keeps its decimal comma whatever the locale.
    return text.replace(QLatin1Char('_'), QLocale().groupSeparator());
}
} // namespace

TEST_F(MainWindowTest, AssetsStandUnderTheirQuarterHeadings) {
    startWithBook();
    // Inserted out of order on purpose: the grid must put quarter 2 before 4, and Лицензия, paid
    // on 3 April, before Станок, paid on 30 May. The closing 0 of Станок is its UCHET, shown as
    // "*"; the blank use date of Лицензия shows as an empty cell.
    addAktiv(4, "Сервер", "2024-11-20", "", "120000", "100000", "33.3333333333333", "40000");
    addAktiv(2, "Станок", "2024-05-30", "2024-02-15", "90000.5", "0", "100", "90000.5", 0);
    addAktiv(2, "Лицензия", "2024-04-03", "  ", "5000", "5000", "0", "0");
    start();
    command("acAktiv");
    EXPECT_TRUE(registerView("Aktiv")->isVisible());
    EXPECT_EQ(rows(*registerView("Aktiv")->gridModel),
              (QStringList{"2 квартал|||||||", grouped("Лицензия||03.04.2024||5_000,00|5_000,00|0,00|0,00"),
                           grouped("Станок|*|30.05.2024|15.02.2024|90_000,50|0,00|100,00|90_000,50"),
                           "4 квартал|||||||",
                           grouped("Сервер||20.11.2024||120_000,00|100_000,00|33,33|40_000,00")}));
    // Amounts and the share stand at the right of their cells; the stored values are untouched.
    const RegisterModel& m = *registerView("Aktiv")->gridModel;
    // Row 1 is the first asset, below the heading in row 0. The mask drops the vertical flags,
    // which would spoil the comparison.
    for (int col : {6, 7, 8, 9})
        EXPECT_EQ(m.data(m.index(1, col), Qt::TextAlignmentRole).value<int>() & Qt::AlignHorizontal_Mask,
                  int(Qt::AlignRight))
            << col;
    EXPECT_EQ(scalar("SELECT STOIM || '|' || DOL_KVA FROM OSNMA WHERE NAME = 'Сервер'"),
              "120000|33.3333333333333");
    // The totals sum every shown row, also the one outside the tax base.
    const StringGridModel& t = *registerView("Aktiv")->itogModel;
    // 120000 + 90000.5 + 5000 = 215000.5 in the first sum. The share column stays empty, as
    // percentages of different assets do not add up.
    EXPECT_EQ(totals(t),
              (QStringList{"", "", "", "Итоги:", money(215000.5), money(105000), "", money(130000.5)}));
    EXPECT_EQ(t.data(t.index(0, 6), Qt::ForegroundRole).value<QColor>(), QColor(0xFF006400));
    EXPECT_EQ(t.data(t.index(0, 7), Qt::ForegroundRole).value<QColor>(), QColor(0xFFB8860B));
    EXPECT_EQ(t.data(t.index(0, 9), Qt::ForegroundRole).value<QColor>(), QColor(0xFF8B0000));

    // Digits find assets by the text SQLite gives their numbers.
    keyFilter(part<QLineEdit>(registerView("Aktiv"), "filter"), "100");
    // "100" is found in the share of Станок (100) and the remainder of Сервер (100000), but in no
    // number of Лицензия: two assets and two headings make four rows.
    EXPECT_EQ(rows(*registerView("Aktiv")->gridModel).size(), 4);
    // cell() takes the column first, then the row, the reverse of index(). Row 2 is the second
    // heading, so Сервер is in row 3.
    EXPECT_EQ(registerView("Aktiv")->gridModel->cell(2, 1), "Станок");
    EXPECT_EQ(registerView("Aktiv")->gridModel->cell(2, 3), "Сервер");
    QTest::keyClick(part<QLineEdit>(registerView("Aktiv"), "filter"), Qt::Key_Backspace);
    // All three assets are back under their two headings.
    EXPECT_EQ(rows(*registerView("Aktiv")->gridModel).size(), 5);
}

TEST_F(MainWindowTest, TradeFeesShowHeadingsOnlyForQuartersWithShownRows) {
    startWithBook();
    addTorg(1, "2024-03-01", "", "1 квартал", "500");
    addTorg(2, "2024-06-01", "12", "2 квартал", "700.75", 0);
    start();
    command("acTorgSbor");
    // The document number joins the date only when there is one: "01.06.2024,   12" against a bare
    // "01.03.2024".
    EXPECT_EQ(rows(*registerView("Torg")->gridModel),
              (QStringList{"1 квартал|||", "01.03.2024|1 квартал||500,00", "2 квартал|||",
                           "01.06.2024,   12|2 квартал|*|700,75"}));
    EXPECT_EQ(totals(*registerView("Torg")->itogModel), (QStringList{"", "Итоги:", "", money(1200.75)}));
    EXPECT_EQ(registerView("Torg")
                  ->itogModel->data(registerView("Torg")->itogModel->index(0, 5), Qt::ForegroundRole)
                  .value<QColor>(),
              QColor(0xFF8B0000));

    // Capital letters must find "2 квартал". SQLite's built-in LIKE ignores case for ASCII letters
    // only, so a plain LIKE would miss this Cyrillic text.
    keyFilter(part<QLineEdit>(registerView("Torg"), "filter"), "2 КВ");
    EXPECT_EQ(rows(*registerView("Torg")->gridModel),
              (QStringList{"2 квартал|||", "01.06.2024,   12|2 квартал|*|700,75"}));
    // The totals follow the filter: the 500 of the hidden first quarter is gone.
    EXPECT_EQ(totals(*registerView("Torg")->itogModel), (QStringList{"", "Итоги:", "", money(700.75)}));

    exec("DROP TABLE TORG");
    registerView("Torg")->update(QString());
    EXPECT_EQ(dialogs.messages, QStringList{"Ошибка БД [grTorgUpdate/TORG]\r\nno such table: TORG"});
    exec("DROP TABLE OSNMA");
    registerView("Aktiv")->update(QString());
    // last(), because the TORG message is still first in the list.
    EXPECT_EQ(dialogs.messages.last(), "Ошибка БД [grAktivUpdate/OSNMA]\r\nno such table: OSNMA");
}

TEST_F(MainWindowTest, ContributionsRegisterShowsTheBooksPaymentsUnderQuarterHeadings) {
    startWithBook();
    start();
    command("acVznos");
    EXPECT_TRUE(registerView("Vznos")->isVisible());
    // A book without payments gives no rows at all, not even headings.
    EXPECT_EQ(registerView("Vznos")->gridModel->rowCount(), 0);

    const int other = addBook(2023, false, "2023");
    // The kinds the card writes, one the program does not know, and a row of another book.
    exec(QStringLiteral("INSERT INTO OPS(YEAR_ID, KV, DATE, DOC_NUM, PERIOD, OPS, TYPE, UCHET) VALUES "
                        "(%1, 3, '2024-07-25', '5', '2024', 1000.5, 'Ф', 1),"
                        "(%1, 1, '2024-01-25', '', '2023', 300, 'П', 0),"
                        "(%1, 1, '2024-02-25', '7', '2024', 20, '?', 1),"
                        "(%2, 1, '2023-01-25', '', '2023', 1, 'Ф', 1)")
             .arg(book)
             .arg(other));
    // The register is already open and empty; running its command again must read the new rows.
    command("acVznos");
    // 'Ф' and 'П' show as words, while the unknown '?' shows as it is stored instead of being
    // dropped.
    EXPECT_EQ(rows(*registerView("Vznos")->gridModel),
              (QStringList{"1 квартал||||", "25.01.2024|2023|1 % свыше 300 000 ₽|*|300,00",
                           "25.02.2024,   7|2024|?||20,00", "3 квартал||||",
                           grouped("25.07.2024,   5|2024|фиксированные||1_000,50")}));
    // 300 + 20 + 1000.5 = 1320.5; the other book's payment of 1 would make it 1321.5.
    EXPECT_EQ(totals(*registerView("Vznos")->itogModel), (QStringList{"", "", "Итоги:", "", money(1320.5)}));

    // The 2023 book's row has this period too, yet stays out: the filter searches within the
    // current book.
    keyFilter(part<QLineEdit>(registerView("Vznos"), "filter"), "2023");
    EXPECT_EQ(rows(*registerView("Vznos")->gridModel),
              (QStringList{"1 квартал||||", "25.01.2024|2023|1 % свыше 300 000 ₽|*|300,00"}));

    exec("DROP TABLE OPS");
    registerView("Vznos")->update(QString());
    EXPECT_EQ(dialogs.messages, QStringList{"Ошибка БД [grVznosUpdate/OPS]\r\nno such table: OPS"});
}
