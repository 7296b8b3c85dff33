#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include <QRegularExpression>

#include "ReportTestSupport.h"

namespace {

const QString kUsn = "kudir2024usn.bhtmp";
constexpr double N = NAN;

enum OutSheet { oTitle, oQ1, oQ2, oQ3, oQ4, oReference, oS2q1, oS2q2, oS2q3, oS2q4, oS3 };

// Section I, both variants: `exp` is false for "Доходы", which has no expenses at all: no expense
// record, no trade fee, no asset expense line; column 5 holds the contributions that reduce the tax,
// here the 12 000 paid on 20 March (IncomeVariantDropsExpensesAndAddsTheTradeFeeSheet adds it).
// With expenses, the two assets of quarter 2, in use for three quarters, are an expense of quarters
// 2, 3 and 4.
std::vector<std::vector<Line>> section1(bool exp) {
    if (exp) {
        const double e1 = expenseOf({1}, true), e2 = expenseOf({2}, true), e3 = expenseOf({3}, true),
                     e4 = expenseOf({4}, true);
        const double share = assetExpenseOf({2});
        return {
            {rec(5, 1, "15.01.2024\r\n12", "Продажа товаров / Договор 1 / ООО «Ромашка»", 1000.5, N),
             rec(6, 2, "10.02.2024", "Закупка / Счет 5 / ИП Петров", N, 300.25),
             tot(7, "Итого за I квартал", incomeOf({1}), e1)},
            {rec(5, 3, "05.04.2024", "Аванс / ООО «Ромашка»", 5000, N),
             rec(6, 4, "20.05.2024\r\n7", "Торговый сбор (оплата) / Взнос / Городская администрация", N,
                 1200.1),
             rec(7, 5, "30.06.2024", "Расходы на ОС и НМА", N, share),
             tot(8, "Итого за II квартал", incomeOf({2}), e2),
             tot(9, "Итого за полугодие", incomeOf({1, 2}), e1 + e2)},
            {rec(5, 6, "01.08.2024\r\n77", "Торговый сбор за III квартал 2024", N, 1500),
             rec(6, 7, "30.09.2024", "Расходы на ОС и НМА", N, share),
             tot(7, "Итого за III квартал", incomeOf({3}), e3),
             tot(8, "Итого за 9 месяцев", incomeOf({1, 2, 3}), e1 + e2 + e3)},
            {rec(5, 8, "10.10.2024\r\n15", "Продажа товаров / Договор 2 / ООО «Ромашка»", 7000.75, N),
             rec(6, 9, "31.12.2024", "Закупка / Комиссия / Банк", N, 100),
             rec(7, 10, "31.12.2024", "Расходы на ОС и НМА", N, share),
             tot(8, "Итого за IV квартал", incomeOf({4}), e4),
             tot(9, "Итого за год", incomeOf({1, 2, 3, 4}), e1 + e2 + e3 + e4)},
        };
    }
    return {
        {rec(5, 1, "15.01.2024\r\n12", "Продажа товаров / Договор 1 / ООО «Ромашка»", 1000.5, N),
         rec(6, 2, "20.03.2024\r\n101", "Страховые взносы, уменьшающие налог", N, 12000),
         tot(7, "Итого за I квартал", incomeOf({1}), 12000)},
        {rec(5, 3, "05.04.2024", "Аванс / ООО «Ромашка»", 5000, N),
         tot(6, "Итого за II квартал", incomeOf({2}), 0),
         tot(7, "Итого за полугодие", incomeOf({1, 2}), 12000)},
        {tot(5, "Итого за III квартал", 0, 0), tot(6, "Итого за 9 месяцев", incomeOf({1, 2}), 12000)},
        {rec(5, 4, "10.10.2024\r\n15", "Продажа товаров / Договор 2 / ООО «Ромашка»", 7000.75, N),
         tot(6, "Итого за IV квартал", incomeOf({4}), 0),
         tot(7, "Итого за год", incomeOf({1, 2, 3, 4}), 12000)},
    };
}

QStringList periodTitles(const QString& title, int n) {
    QStringList t;
    for (int i = 1; i <= n; ++i)
        t << title + " стр." + QString::number(i);
    return t;
}

} // namespace

TEST(KudirUsn, WithExpensesWritesEverySheetCellForCell) {
    ReportProgram p;
    addSmallYear(p, "ip");
    CreateKudirUsn(p.env, true);
    ASSERT_EQ(p.dialogs.messages, QStringList());
    EXPECT_EQ(p.shell.opened, QStringList{p.kudirPath()});

    const ReadBook out = ReadBook::read(p.kudirPath(), true);
    const ReadBook tmpl = ReadBook::read(p.templatePath(kUsn), true);
    const QStringList t = tmpl.titles();
    EXPECT_EQ(out.titles(), QStringList{t[0]} + periodTitles(t[1], 4) + QStringList{t[2]} +
                                periodTitles(t[3], 4) + QStringList{t[4]});

    // Title page: a sole trader's INN in row 20, no KPP, two bank lines with row 31 left alone.
    QStringList title = {"D9", "Z9", "AB9", "AD9", "M11", "Z14"};
    for (const char* c : {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L"})
        title << QString(c) + "20";
    title << "I22"
          << "A30"
          << "A32";
    EXPECT_EQ(out.changedCells(oTitle, tmpl, 0), title);
    EXPECT_EQ(out.text(oTitle, "D9"), "2024");
    EXPECT_EQ(out.text(oTitle, "Z9"), "24");
    EXPECT_EQ(out.text(oTitle, "AB9"), "01");
    EXPECT_EQ(out.text(oTitle, "AD9"), "15");
    EXPECT_EQ(out.text(oTitle, "M11"), "Иванов Иван Иванович");
    EXPECT_EQ(out.text(oTitle, "Z14"), "0123456789");
    EXPECT_EQ(out.text(oTitle, "A20") + out.text(oTitle, "L20"), "70");
    EXPECT_EQ(out.text(oTitle, "I22"), "Доходы, уменьшенные на величину расходов");
    EXPECT_EQ(out.text(oTitle, "A30"), kBank1 + ";");
    EXPECT_EQ(out.text(oTitle, "A32"), kBank2);

    const auto s1 = section1(true);
    for (int q = 0; q < 4; ++q)
        expectLines(out, oQ1 + q, tmpl, 1, s1[size_t(q)]);
    // A record whose date cell holds the document number on a second line gets a two-line row.
    EXPECT_DOUBLE_EQ(out.rowHeight(oQ1, 5), 27.5);
    EXPECT_EQ(out.rowHeight(oQ1, 6), -1);
    // Later rows look like the first data row; totals take the first data row's C, D and E styles.
    EXPECT_EQ(out.style(oQ2, "B6"), tmpl.style(1, "B5"));
    EXPECT_EQ(out.style(oQ2, "E7"), tmpl.style(1, "E5"));
    EXPECT_EQ(out.style(oQ2, "A9"), tmpl.style(1, "C5"));
    EXPECT_EQ(out.style(oQ2, "B9"), tmpl.style(1, "C5"));
    EXPECT_EQ(out.style(oQ2, "D9"), tmpl.style(1, "D5"));

    // Reference to section I: Inc, Exp, R; the three quarters of asset expenses make it a loss year.
    const double inc = incomeOf({1, 2, 3, 4}), exp = expenseOf({1, 2, 3, 4}, true), loss = exp + 250 - inc;
    ASSERT_GT(loss, 0);
    EXPECT_EQ(out.changedCells(oReference, tmpl, 2), (QStringList{"E2", "E3", "E4", "E5", "E8"}));
    EXPECT_DOUBLE_EQ(out.number(oReference, "E2"), inc);
    EXPECT_DOUBLE_EQ(out.number(oReference, "E3"), exp);
    EXPECT_DOUBLE_EQ(out.number(oReference, "E3"), 3100.35 + 3 * 5000);
    EXPECT_DOUBLE_EQ(out.number(oReference, "E4"), 250);
    EXPECT_EQ(out.text(oReference, "E5"), "-");
    EXPECT_NEAR(out.number(oReference, "E8"), loss, 1e-9);

    // Section II, one copy per reporting period and one for the year, each listing every asset in
    // use by the period's end: none in the first quarter, both assets of quarter 2 from the half-year
    // on, with the quarters of use so far (column 9) and the amount included so far (column 13). The
    // year's copy holds the stored values.
    const QStringList captions = {"за I квартал 2024 года", "за полугодие 2024 года",
                                  "за 9 месяцев 2024 года", "за 2024 год"};
    for (int q = 0; q < 4; ++q) {
        EXPECT_EQ(out.text(oS2q1 + q, "A3"), captions[q]);
        EXPECT_EQ(out.style(oS2q1 + q, "A3"), tmpl.style(3, "A2"));
    }
    const QStringList xs = {"C", "E", "G", "I", "M", "Q", "S", "U", "AE"};
    auto expectTotalRow = [&](int s, int row, std::initializer_list<int> kvs, double included) {
        const QString r = QString::number(row);
        EXPECT_EQ(out.text(s, "A" + r), "Всего за отчетный (налоговый) период");
        for (const QString& c : xs)
            EXPECT_EQ(out.text(s, c + r), "X") << c.toStdString() << r.toStdString();
        const std::pair<QString, double> sums[] = {{"K", assetsOf(kvs, 5)},   {"O", assetsOf(kvs, 7)},
                                                   {"W", assetsOf(kvs, 11)},  {"Y", included},
                                                   {"AA", assetsOf(kvs, 13)}, {"AC", assetsOf(kvs, 14)}};
        for (const auto& [c, sum] : sums) {
            EXPECT_EQ(out.kind(s, c + r), "n") << c.toStdString();
            EXPECT_DOUBLE_EQ(out.number(s, c + r), sum) << c.toStdString() << r.toStdString();
        }
        // The label takes four lines of 9-point type in A:B: more than the form's 45.07 pt.
        EXPECT_DOUBLE_EQ(out.rowHeight(s, row), 47.9);
        EXPECT_EQ(out.filledCells(s, row + 1, 200), QStringList());
    };
    expectTotalRow(oS2q1, 7, {}, 0);
    struct Period {
        int sheet, quarters;
    };
    for (const Period& pd : {Period{oS2q2, 1}, Period{oS2q3, 2}, Period{oS2q4, 3}}) {
        SCOPED_TRACE(pd.sheet);
        EXPECT_EQ(out.value(pd.sheet, "A7"), 1);
        EXPECT_EQ(out.value(pd.sheet, "A8"), 2);
        EXPECT_EQ(out.value(pd.sheet, "Q7"), pd.quarters);
        EXPECT_EQ(out.value(pd.sheet, "Q8"), pd.quarters);
        EXPECT_EQ(out.value(pd.sheet, "Y7"), 4000 * pd.quarters);
        EXPECT_EQ(out.value(pd.sheet, "Y8"), 1000 * pd.quarters);
        expectTotalRow(pd.sheet, 9, {2}, 5000 * pd.quarters);
    }
    EXPECT_DOUBLE_EQ(out.number(oS2q4, "Y9"), assetsOf({2}, 12));
    using Cells = std::vector<std::pair<QString, QJsonValue>>;
    const Cells row7 = {
        {"A7", 1},     {"C7", "Станок"}, {"E7", "15.05.2024"}, {"G7", {}},  {"I7", "01.06.2024"},
        {"K7", 12000}, {"M7", 5},        {"O7", {}},           {"Q7", 3},   {"S7", 100},
        {"U7", 33.33}, {"W7", 4000},     {"Y7", 12000},        {"AA7", {}}, {"AC7", {}},
        {"AE7", {}}};
    const Cells row8 = {{"A8", 2},
                        {"C8", "Программа"},
                        {"E8", "10.06.2024"},
                        {"G8", "11.06.2024"},
                        {"I8", "12.06.2024"},
                        {"K8", 3000},
                        {"M8", 2},
                        {"O8", 150.5},
                        {"Q8", 3},
                        {"S8", 100},
                        {"U8", 33.33},
                        {"W8", 1000},
                        {"Y8", 3000},
                        {"AA8", {}},
                        {"AC8", {}},
                        {"AE8", "01.12.2024"}};
    for (const Cells& rows : {row7, row8})
        for (const auto& [ref, v] : rows) {
            EXPECT_EQ(out.value(oS2q4, ref), v) << ref.toStdString();
            if (v.isString()) {
                EXPECT_EQ(out.kind(oS2q4, ref), "s") << ref.toStdString();
            }
            if (v.isDouble()) {
                EXPECT_EQ(out.kind(oS2q4, ref), "n") << ref.toStdString();
            }
        }
    for (int row : {8, 9})
        for (int col = 0; col < 32; col += 2) {
            const QString r = QString::number(row), left = colLetter(col), right = colLetter(col + 1);
            EXPECT_TRUE(out.merges(oS2q2).contains(left + r + ":" + right + r)) << left.toStdString() << row;
            // The total row's "X" placeholders all stand centred, whatever their column holds.
            QJsonObject st = tmpl.style(3, left + "7");
            if (row == 9 && xs.contains(left)) st["h"] = "center";
            EXPECT_EQ(out.style(oS2q2, left + r), st) << left.toStdString();
            EXPECT_EQ(out.style(oS2q2, right + r), tmpl.style(3, right + "7")) << right.toStdString();
        }

    // Section III of a loss year: the one earlier loss (line 030) in row 6 and in line 010, nothing
    // used (line 130 is 0, line 120 keeps the template's content), this year's loss in line 140, line
    // 150 their sum, and the carried-forward list: the earlier loss, then this year's.
    EXPECT_EQ(out.text(oS3, "A1"), tmpl.text(4, "A1") + "\r\nза 2024 год");
    EXPECT_EQ(out.changedCells(oS3, tmpl, 4),
              (QStringList{"A1", "E4", "B6", "E6", "E27", "E28", "E29", "B31", "E31", "B33", "E33"}));
    EXPECT_DOUBLE_EQ(out.number(oS3, "E4"), 3000);
    EXPECT_DOUBLE_EQ(out.number(oS3, "E6"), 3000);
    EXPECT_EQ(out.text(oS3, "B6"), "2022");
    EXPECT_EQ(out.kind(oS3, "E27"), "n");
    EXPECT_DOUBLE_EQ(out.number(oS3, "E27"), 0);
    EXPECT_NEAR(out.number(oS3, "E28"), loss, 1e-9);
    EXPECT_NEAR(out.number(oS3, "E29"), 3000 + loss, 1e-9);
    EXPECT_EQ(out.text(oS3, "B31"), "2022");
    EXPECT_DOUBLE_EQ(out.number(oS3, "E31"), 3000);
    EXPECT_EQ(out.text(oS3, "B33"), "2024");
    EXPECT_NEAR(out.number(oS3, "E33"), loss, 1e-9);
}

// Section III against the base and the earlier losses. The small year's base is moved by one more
// income; its earlier losses are 2023 (line 020), 2022 (line 030), ... 2014 (line 110), so the
// book's line order is newest first and only the years tell the oldest, which is used first and
// listed first in both listings. A loss is taken only as far as it lowers the tax: below the base
// whose 15 % is the minimum tax (1 % of the income) the minimum tax is due anyway. The income is the
// small year's 13 001,25 plus what moves the base from its −5 349,10 (expenses 18 100,35, line 030
// 250): 20 350 for a base of 2 000 (minimum tax 204, largest base taxed at most that 1 363), 23 350
// for 5 000 (234; 1 563).
TEST(KudirUsn, SectionThreeUsesTheOldestLossesFirstAndCarriesTheRest) {
    struct Case {
        const char* name;
        double base; // NAN: the small year as it is, a loss year
        QString losses;
        double line130;
        std::vector<std::pair<QString, double>> carried; // 0 stands for this year's loss
    };
    const std::vector<Case> cases = {
        {"earlier loss used in full", 5000, "S030=3000", 3000, {}},
        {"oldest of two used in part", 2000, "S020=500, S030=3000", 637, {{"2022", 2363}, {"2023", 500}}},
        {"oldest used in full, next in part", 5000, "S020=500, S030=3000", 3437, {{"2023", 63}}},
        {"base exactly 0",
         0,
         "S020=500, S030=3000, S110=700",
         0,
         {{"2014", 700}, {"2022", 3000}, {"2023", 500}}},
        {"loss year with earlier losses",
         N,
         "S020=500, S030=3000, S110=700",
         0,
         {{"2014", 700}, {"2022", 3000}, {"2023", 500}, {"2024", 0}}},
        // Eleven losses to carry, ten lines: the loss of 2014, whose ten years end now, goes.
        {"ten earlier losses and this year's",
         N,
         "S020=100, S030=100, S040=100, S050=100, S060=100, S070=100, S080=100, S090=100, S100=100, "
         "S110=100",
         0,
         {{"2015", 100},
          {"2016", 100},
          {"2017", 100},
          {"2018", 100},
          {"2019", 100},
          {"2020", 100},
          {"2021", 100},
          {"2022", 100},
          {"2023", 100},
          {"2024", 0}}},
    };
    const qint64 smallBase = std::llround(incomeOf({1, 2, 3, 4}) * 10000) -
                             std::llround(expenseOf({1, 2, 3, 4}, true) * 10000) - 2500000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportProgram p;
        addSmallYear(p);
        p.setBook("S030=0, " + c.losses);
        qint64 base = smallBase;
        if (!std::isnan(c.base)) {
            base = std::llround(c.base * 10000);
            p.addKniga(p.year, 4, "+", "2024-12-20", QString::number(money(base - smallBase), 'f', 4),
                       "romashka", "sale", "Доплата", "", 1);
        }
        CreateKudirUsn(p.env, true);
        ASSERT_EQ(p.dialogs.messages, QStringList());
        const ReadBook out = ReadBook::read(p.kudirPath());
        const ReadBook tmpl = ReadBook::read(p.templatePath(kUsn));
        const double thisLoss = base < 0 ? money(-base) : 0;
        double earlier = 0;
        for (int row = 6; row <= 24; row += 2)
            earlier += out.number(oS3, "E" + QString::number(row));

        EXPECT_DOUBLE_EQ(out.number(oS3, "E4"), earlier);
        QStringList years;
        for (int row = 6; row <= 24 && !out.text(oS3, "B" + QString::number(row)).isEmpty(); row += 2)
            years << out.text(oS3, "B" + QString::number(row));
        QStringList sorted = years;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(years, sorted); // oldest first, as lines 160 to 250
        if (base > 0)
            EXPECT_DOUBLE_EQ(out.number(oS3, "E26"), money(base));
        else
            EXPECT_EQ(out.value(oS3, "E26"), tmpl.value(4, "E26"));
        EXPECT_DOUBLE_EQ(out.number(oS3, "E27"), c.line130);
        EXPECT_NEAR(out.number(oS3, "E28"), thisLoss, 1e-9);
        EXPECT_NEAR(out.number(oS3, "E29"), earlier - c.line130 + thisLoss, 1e-9);
        int row = 31;
        for (const auto& [year, amount] : c.carried) {
            const QString r = QString::number(row);
            EXPECT_EQ(out.text(oS3, "B" + r), year) << row;
            EXPECT_NEAR(out.number(oS3, "E" + r), amount == 0 ? thisLoss : amount, 1e-9) << row;
            row += 2;
        }
        QStringList below = out.changedCells(oS3, tmpl, 4);
        below.removeIf([row](const QString& ref) {
            return QString(ref).remove(QRegularExpression("[A-Z]")).toInt() < row;
        });
        EXPECT_EQ(below, QStringList());
        if (base == 0) {
            EXPECT_EQ(out.text(oReference, "E5"), "-");
            EXPECT_EQ(out.text(oReference, "E8"), "-");
        }
    }
}

TEST(KudirUsn, IncomeVariantDropsExpensesAndAddsTheTradeFeeSheet) {
    ReportProgram p;
    addSmallYear(p, "ip");
    p.setBook("R1S030='не число'"); // not read by this variant
    // Column 5 shows the contributions that count on the days they were paid: not one that does not
    // count (UCHET 0), nor one paid in the year before.
    p.exec(QStringLiteral("INSERT INTO OPS(YEAR_ID, KV, DATE, DOC_NUM, PERIOD, TYPE, OPS, UCHET) VALUES "
                          "(%1, 1, '2024-03-20', '101', '2024', 'Ф', 12000, 1),"
                          "(%1, 3, '2024-08-15', '102', '2024', 'П', 5000, 0),"
                          "(%1, 4, '2023-12-20', '103', '2023', 'Ф', 7000, 1)")
               .arg(p.year));
    CreateKudirUsn(p.env, false);
    ASSERT_EQ(p.dialogs.messages, QStringList());
    const ReadBook out = ReadBook::read(p.kudirPath(), true);
    const ReadBook tmpl = ReadBook::read(p.templatePath(kUsn), true);
    const QStringList t = tmpl.titles();
    EXPECT_EQ(out.titles(), QStringList{t[0]} + periodTitles(t[1], 4) + QStringList{t[5]});
    EXPECT_EQ(out.text(oTitle, "I22"), "Доходы");

    const auto s1 = section1(false);
    for (int q = 0; q < 4; ++q)
        expectLines(out, oQ1 + q, tmpl, 1, s1[size_t(q)]);

    // Trade fees: empty first two quarters put their totals from row 4; the payment row below them
    // still looks like the template's first data row.
    const int s = 5;
    EXPECT_EQ(out.text(s, "A1"), tmpl.text(5, "A1") + "\r\nза 2024 год");
    const std::vector<std::pair<int, QString>> totals = {
        {4, "Итого за I квартал"},   {5, "Итого за II квартал"}, {6, "Итого за полугодие"},
        {8, "Итого за III квартал"}, {9, "Итого за 9 месяцев"},  {10, "Итого за IV квартал"},
        {11, "Итого за год"}};
    const double fees[] = {0, 0, 0, 1500, 1500, 0, 1500};
    QStringList changed = {"A1"};
    for (size_t i = 0; i < totals.size(); ++i) {
        const QString r = QString::number(totals[i].first);
        EXPECT_EQ(out.text(s, "A" + r), totals[i].second);
        EXPECT_DOUBLE_EQ(out.number(s, "D" + r), fees[i]);
        EXPECT_TRUE(out.merges(s).contains("A" + r + ":C" + r)) << r.toStdString();
        EXPECT_EQ(out.style(s, "B" + r), tmpl.style(1, "C5")) << r.toStdString();
        EXPECT_EQ(out.style(s, "D" + r), tmpl.style(5, "D4")) << r.toStdString();
    }
    EXPECT_EQ(out.value(s, "A7").toInt(), 1);
    EXPECT_EQ(out.text(s, "B7"), "01.08.2024, 77");
    EXPECT_EQ(out.text(s, "C7"), "III квартал 2024");
    EXPECT_DOUBLE_EQ(out.number(s, "D7"), 1500);
    for (const char* c : {"A", "B", "C", "D"})
        EXPECT_EQ(out.style(s, QString(c) + "7"), tmpl.style(5, QString(c) + "4")) << c;
    EXPECT_EQ(out.filledCells(s, 12, 300), QStringList());
}

TEST(KudirUsn, TradeFeeSheetWithOnePaymentPerQuarter) {
    ReportProgram p;
    setOrg(p, "ip");
    const QString amounts[] = {"100.10", "200.20", "300.30", "400.40"};
    for (int q = 1; q <= 4; ++q)
        p.addTorg(q, QString("2024-%1-05").arg(q * 3, 2, 10, QChar('0')), amounts[q - 1],
                  QString("%1 квартал").arg(q), q == 2 ? "" : QString::number(q));
    CreateKudirUsn(p.env, false);
    ASSERT_EQ(p.dialogs.messages, QStringList());
    const ReadBook out = ReadBook::read(p.kudirPath());
    const int s = 5;
    auto sum = [&](int from, int to) {
        qint64 u = 0;
        for (int q = from; q <= to; ++q)
            u += units(amounts[q - 1]);
        return money(u);
    };
    const std::vector<std::tuple<int, QJsonValue, double>> rows = {{4, 1, sum(1, 1)},
                                                                   {5, "Итого за I квартал", sum(1, 1)},
                                                                   {6, 2, sum(2, 2)},
                                                                   {7, "Итого за II квартал", sum(2, 2)},
                                                                   {8, "Итого за полугодие", sum(1, 2)},
                                                                   {9, 3, sum(3, 3)},
                                                                   {10, "Итого за III квартал", sum(3, 3)},
                                                                   {11, "Итого за 9 месяцев", sum(1, 3)},
                                                                   {12, 4, sum(4, 4)},
                                                                   {13, "Итого за IV квартал", sum(4, 4)},
                                                                   {14, "Итого за год", sum(1, 4)}};
    for (const auto& [row, a, d] : rows) {
        const QString r = QString::number(row);
        EXPECT_EQ(out.value(s, "A" + r), a) << row;
        EXPECT_DOUBLE_EQ(out.number(s, "D" + r), d) << row;
    }
    EXPECT_EQ(out.text(s, "B4"), "05.03.2024, 1");
    EXPECT_EQ(out.text(s, "B6"), "05.06.2024");
    EXPECT_EQ(out.text(s, "C9"), "3 квартал");
    EXPECT_EQ(out.filledCells(s, 15, 300), QStringList());
    // Section I lists no trade fee in this variant.
    const QStringList quarters = {"I", "II", "III", "IV"};
    for (int q = oQ1; q <= oQ4; ++q)
        EXPECT_EQ(out.text(q, "A5"), "Итого за " + quarters[q - 1] + " квартал");
}

// The organisation type decides where the INN goes and whether the KPP is written.
TEST(KudirUsn, InnAndKppPlacementByOrganisationType) {
    struct Case {
        QString type, inn, kpp;
        QStringList cells;
    };
    const QStringList row17 = {"A17", "B17", "C17", "D17", "E17", "F17", "G17", "H17", "I17", "J17"};
    const QStringList kpp17 = {"N17", "O17", "P17", "Q17", "R17", "S17", "T17", "U17", "V17"};
    for (const Case& c : {Case{"ul", "7712345678", "771201001", row17 + kpp17},
                          Case{"xx", "7712345678", "771201001", row17}, Case{"ip", "", "771201001", {}}}) {
        SCOPED_TRACE(c.type.toStdString());
        ReportProgram p;
        p.addOrg(c.type, "Организация", c.inn, c.kpp, "");
        CreateKudirUsn(p.env, false);
        ASSERT_EQ(p.dialogs.messages, QStringList());
        const ReadBook out = ReadBook::read(p.kudirPath());
        const ReadBook tmpl = ReadBook::read(p.templatePath(kUsn));
        QStringList changed = out.changedCells(oTitle, tmpl, 0);
        changed.removeIf([](const QString& r) { return !r.endsWith("17") && !r.endsWith("20"); });
        EXPECT_EQ(changed, c.cells);
        if (c.type == "ul") {
            EXPECT_EQ(out.text(oTitle, "J17") + out.text(oTitle, "N17") + out.text(oTitle, "V17"), "871");
        }
        // An empty bank text leaves A30 empty and writes no second line.
        EXPECT_EQ(out.text(oTitle, "A30"), QString());
        EXPECT_EQ(out.value(oTitle, "A32"), tmpl.value(0, "A32"));
    }
}

// Record texts go from the database into the sheet as UTF-8 bytes: bytes that are not UTF-8 (a file
// written by another tool) must still give a workbook that opens, each bad sequence read as U+FFFD.
TEST(KudirUsn, TextsThatAreNotUtf8StillGiveAWorkbookThatOpens) {
    ReportProgram p;
    setOrg(p, "ip");
    p.exec(QString("INSERT INTO KNIGA(YEAR_ID, KV, TYPE, DATE, DOC_NUM, SUMM, OSNOV, CLIENT, UCHET) "
                   "VALUES(%1, 1, '+', '2024-01-15', CAST(x'31FF' AS TEXT), 100, "
                   "CAST(x'D09FD120D0BAD0BED0BDD0B5D186' AS TEXT), 'c1', 1)")
               .arg(p.year));
    CreateKudirUsn(p.env, true);
    ASSERT_EQ(p.dialogs.messages, QStringList());
    const ReadBook out = ReadBook::read(p.kudirPath());
    EXPECT_EQ(out.text(oQ1, "B5"), QString::fromUtf8("15.01.2024\r\n1\xEF\xBF\xBD"));
    EXPECT_EQ(out.text(oQ1, "C5"), QString::fromUtf8("П\xEF\xBF\xBD конец / c1"));
    EXPECT_DOUBLE_EQ(out.number(oQ1, "D5"), 100);
}
