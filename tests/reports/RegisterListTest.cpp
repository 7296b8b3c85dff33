#include <memory>

#include <QDate>
#include <QLocale>
#include <QStandardItemModel>

#include <gtest/gtest.h>

#include "ReportTestSupport.h"

namespace {

const QStringList kDohodHeaders = {"ID", "YEAR_ID", "Дата, документ", "Клиент",   "Операция",
                                   "НБ", "Доход",   "Расход",         "Основание"};

QString today() {
    return QLocale().toString(QDate::currentDate(), QLocale::ShortFormat);
}

void expectHeading(const ReadBook& out, const QString& last, const QString& title, const QString& period) {
    EXPECT_EQ(out.titles(), QStringList{today()});
    EXPECT_EQ(out.text(0, "B1"), "ИП Иванов Иван Иванович");
    EXPECT_EQ(out.text(0, last + "1"), today());
    EXPECT_EQ(out.style(0, last + "1").value("h").toString(), "right");
    EXPECT_EQ(out.style(0, "B1").value("h").toString(), "left");
    EXPECT_EQ(out.style(0, "B1").value("v").toString(), "top");
    EXPECT_EQ(out.text(0, "B2"), "Список документов");
    EXPECT_EQ(out.text(0, "B3"), title);
    EXPECT_EQ(out.text(0, "B4"), period);
    for (const char* r : {"2", "3", "4"}) {
        EXPECT_TRUE(out.merges(0).contains("B" + QString(r) + ":" + last + r)) << r;
        const QJsonObject st = out.style(0, "B" + QString(r));
        EXPECT_TRUE(st.value("bold").toBool());
        EXPECT_EQ(st.value("size").toDouble(), 16);
        EXPECT_EQ(st.value("h").toString(), "center");
        EXPECT_EQ(st.value("v").toString(), "center");
    }
    for (int r : {1, 2, 3, 4})
        EXPECT_NEAR(out.rowHeight(0, r), 10 * 72 / 25.4, 0.01) << r;
    EXPECT_NEAR(out.rowHeight(0, 5), 15 * 72 / 25.4, 0.01);
    EXPECT_NEAR(out.width(0, "A"), mmToWidth(10), 0.02);
}

} // namespace

TEST(RegisterList, PrintsTheIncomeRegisterAsShown) {
    ReportProgram p;
    setOrg(p, "ip");
    const QString longText(150, QChar(0x41E));
    p.addKniga(p.year, 1, "+", "2024-01-15", "1000.5", "romashka", "sale", "Договор", "12");
    p.addKniga(p.year, 1, "-", "2024-02-10", "300.25", "petrov", "buy", longText, "", 0);
    p.addKniga(p.year, 2, "+", "2024-04-05", "5000", "romashka", "sale", "");
    const ShownRegister shown(*p.dm, dohodRegister());
    CreateXLSXlist(p.env, shown.grid, shown.totals, 0);
    ASSERT_EQ(p.dialogs.messages, QStringList());
    EXPECT_EQ(p.shell.opened, QStringList{p.docsPath()});

    const ReadBook out = ReadBook::read(p.docsPath(), true);
    expectHeading(out, "H", "Доходы и расходы", "за период 15.01.2024 - 05.04.2024");
    const QStringList headers = kDohodHeaders.mid(2);
    for (int c = 0; c < headers.size(); ++c) {
        const QString ref = colLetter(c + 1) + "5";
        EXPECT_EQ(out.text(0, ref), headers[c]);
        const QJsonObject st = out.style(0, ref);
        EXPECT_TRUE(st.value("bold").toBool());
        EXPECT_EQ(st.value("size").toDouble(), 12);
        EXPECT_EQ(st.value("border").toArray(), QJsonArray({"thin", "thin", "thin", "thin"}));
    }
    // Captions bold in B; money as right-aligned numbers; the rest as text in wrapping, bordered cells.
    EXPECT_EQ(out.text(0, "B6"), "1 квартал");
    EXPECT_TRUE(out.style(0, "B6").value("bold").toBool());
    EXPECT_FALSE(out.style(0, "B7").value("bold").toBool());
    EXPECT_EQ(out.text(0, "B7"), "15.01.2024,   12");
    EXPECT_EQ(out.kind(0, "F7"), "n");
    EXPECT_DOUBLE_EQ(out.number(0, "F7"), 1000.5);
    EXPECT_EQ(out.style(0, "F7").value("h").toString(), "right");
    EXPECT_EQ(out.kind(0, "G8"), "n");
    EXPECT_DOUBLE_EQ(out.number(0, "G8"), 300.25);
    EXPECT_EQ(out.text(0, "E8"), "*");
    EXPECT_EQ(out.text(0, "H8"), longText);
    EXPECT_DOUBLE_EQ(out.number(0, "F10"), 5000);
    const QJsonObject cell = out.style(0, "C7");
    EXPECT_EQ(cell.value("size").toDouble(), 12);
    EXPECT_TRUE(cell.value("wrap").toBool());
    EXPECT_EQ(cell.value("border").toArray(), QJsonArray({"thin", "thin", "thin", "thin"}));
    EXPECT_EQ(out.filledCells(0, 11, 11), QStringList());
    EXPECT_EQ(out.filledCells(0, 12, 12), (QStringList{"D12", "F12", "G12"}));
    EXPECT_EQ(out.text(0, "D12"), "Итоги:");
    // Money cells and the money totals are numbers in the money format.
    for (const char* ref : {"F7", "G8", "F10", "F12", "G12"}) {
        EXPECT_EQ(out.kind(0, ref), "n") << ref;
        EXPECT_EQ(out.style(0, ref).value("fmt").toString(), "#,##0.00") << ref;
        EXPECT_EQ(out.style(0, ref).value("h").toString(), "right") << ref;
    }
    EXPECT_DOUBLE_EQ(out.number(0, "F12"), 6000.5);
    EXPECT_DOUBLE_EQ(out.number(0, "G12"), 300.25);
    EXPECT_EQ(out.style(0, "F12").value("border").toArray(), QJsonArray({{}, {}, {}, {}}));

    // Widths: НБ 10 mm; the 150-character text stops at 90 mm and wraps, its row as high as its
    // lines; the other columns as wide as their widest text.
    EXPECT_NEAR(out.width(0, "E"), mmToWidth(10), 0.02);
    EXPECT_NEAR(out.width(0, "H"), mmToWidth(90), 0.02);
    EXPECT_LT(out.width(0, "F"), mmToWidth(40));
    EXPECT_GT(out.rowHeight(0, 8), 3 * 12);

    // On paper: one landscape page wide, the header row on every page, numbered pages.
    const QJsonObject print = out.sheet(0).value("print").toObject();
    EXPECT_EQ(print.value("orientation").toString(), "landscape");
    EXPECT_TRUE(print.value("fitToPage").toBool());
    EXPECT_EQ(print.value("fitToWidth").toInt(), 1);
    EXPECT_EQ(print.value("titleRows").toString(), "$5:$5");
    EXPECT_EQ(print.value("footer").toString(), "Страница &P из &N");
}

TEST(RegisterList, EmptyRegisterKeepsItsHeadingAndTotals) {
    ReportProgram p;
    setOrg(p, "ip");
    const ShownRegister shown(*p.dm, dohodRegister());
    CreateXLSXlist(p.env, shown.grid, shown.totals, 0);
    ASSERT_EQ(p.dialogs.messages, QStringList());
    const ReadBook out = ReadBook::read(p.docsPath(), true);
    expectHeading(out, "H", "Доходы и расходы", "за период ");
    EXPECT_EQ(out.filledCells(0, 1, 5).size(), 2 + 3 + 7); // B1 and H1, the three captions, the headers
    EXPECT_EQ(out.filledCells(0, 6, 6), QStringList());
    EXPECT_EQ(out.filledCells(0, 7, 100), (QStringList{"D7", "F7", "G7"}));
}

// The asset register: its date column is "Оплата" (grid column 4), its cost columns are money, and
// a filtered view whose first record has no quarter (it stands above the first caption) still
// gives the period from the first to the last record shown. The grid is given with the page's roles:
// its totals line is one no page shows, its label under a money column.
TEST(RegisterList, AssetRegisterFilteredPeriodAndMoneyCostColumns) {
    ReportProgram p;
    setOrg(p, "ip");
    const auto g =
        registerGrid(aktivRegister(),
                     {{"7", "1", "Стол", "", "20.03.2024", "", "500", "0", "100", "500"},
                      {"", "", "2 квартал"},
                      {"8", "1", "Станок", "", "15.05.2024", "01.06.2024", "12000", "0", "33,33", "4000"}});
    const auto totals =
        registerGrid(aktivRegister(), {{"", "", "", "", "", "", "Итоги:", "", "", "4 500,00 ₽"}}, true);
    CreateXLSXlist(p.env, *g, *totals, 3);
    ASSERT_EQ(p.dialogs.messages, QStringList());
    const ReadBook out = ReadBook::read(p.docsPath(), true);
    expectHeading(out, "I", "Основные средства и нематериальные активы", "за период 20.03.2024 - 15.05.2024");
    for (const char* ref : {"F8", "G8", "I8", "I10"}) {
        EXPECT_EQ(out.kind(0, ref), "n") << ref;
        EXPECT_EQ(out.style(0, ref).value("fmt").toString(), "#,##0.00") << ref;
    }
    EXPECT_DOUBLE_EQ(out.number(0, "F8"), 12000);
    EXPECT_DOUBLE_EQ(out.number(0, "I8"), 4000);
    EXPECT_DOUBLE_EQ(out.number(0, "I10"), 4500);
    // A share is not money: it stays as the grid shows it.
    EXPECT_EQ(out.text(0, "H8"), "33,33");
    EXPECT_TRUE(out.style(0, "B7").value("bold").toBool());
    EXPECT_EQ(out.text(0, "F10"), "Итоги:");
}

// A computed amount keeps its ten-thousandths in the cell and in the total, which the money format
// then shows to the kopeck, as the grid does; a NULL amount leaves its cell empty.
TEST(RegisterList, ComputedAmountsAndTheirTotalsArePrintedExactly) {
    ReportProgram p;
    setOrg(p, "ip");
    // name, kv, pay, reg, use, stoim, srok, ostat, kva, dolPer, dolKva, sumKva, sumPer, sumPred, sumPosl, rea
    p.addAsset({"Станок", "1", "2024-02-01", "", "", "100000", "5", "NULL", "3", "100", "100.0 / 3",
                "100.0 / 3 * 1000", "100000", "0", "0", ""});
    p.addAsset({"Пресс", "2", "2024-05-01", "", "", "40000", "5", "0", "3", "100", "100.0 / 3",
                "100.0 / 3 * 400", "40000", "0", "0", ""});
    const ShownRegister shown(*p.dm, aktivRegister());
    CreateXLSXlist(p.env, shown.grid, shown.totals, 3);
    ASSERT_EQ(p.dialogs.messages, QStringList());
    const ReadBook out = ReadBook::read(p.docsPath(), true);
    EXPECT_EQ(out.text(0, "B7"), "Станок");
    EXPECT_DOUBLE_EQ(out.number(0, "I7"), 33333.3333);
    EXPECT_EQ(out.kind(0, "G7"), "") << "no residual value";
    EXPECT_DOUBLE_EQ(out.number(0, "I9"), 13333.3333);
    EXPECT_EQ(out.text(0, "E11"), "Итоги:");
    EXPECT_DOUBLE_EQ(out.number(0, "F11"), 140000);
    EXPECT_EQ(out.kind(0, "G11"), "n");
    // The total of the amounts shown, not of the kopecks the totals grid shows ("46 666,67 ₽").
    EXPECT_DOUBLE_EQ(out.number(0, "I11"), 46666.6666);
    EXPECT_EQ(out.style(0, "I11").value("fmt").toString(), "#,##0.00");
}
