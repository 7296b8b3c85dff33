#include <cmath>

#include <gtest/gtest.h>

#include "ReportTestSupport.h"

namespace {

const QString kUsn = "kudir2024usn.bhtmp";
constexpr double N = NAN;

enum OutSheet { oTitle, oQ1, oQ2, oQ3, oQ4, oReference, oS2q1, oS2q2, oS2q3, oS2q4, oS3 };

// Section I, both variants: `exp` is false for "Доходы", which drops expenses (and trade fees) but
// keeps the asset expense line.
std::vector<std::vector<Line>> section1(bool exp) {
    const double e1 = exp ? expenseOf({1}, true) : 0, e2 = exp ? expenseOf({2}, true) : assetsOf({2}),
                 e3 = exp ? expenseOf({3}, true) : 0, e4 = exp ? expenseOf({4}, true) : 0;
    const double assets2 = assetsOf({2});
    if (exp)
        return {
            {rec(5, 1, "15.01.2024\r\n12", "Продажа товаров / Договор 1 / ООО «Ромашка»", 1000.5, N),
             rec(6, 2, "10.02.2024", "Закупка / Счет 5 / ИП Петров", N, 300.25),
             tot(7, "Итого за I квартал", incomeOf({1}), e1)},
            {rec(5, 3, "05.04.2024", "Аванс / ООО «Ромашка»", 5000, N),
             rec(6, 4, "20.05.2024\r\n7", "Торговый сбор (оплата) / Взнос / Городская администрация", N,
                 1200.1),
             rec(7, 5, "30.06.2024", "Расходы на ОС и НМА", N, assets2),
             tot(8, "Итого за II квартал", incomeOf({2}), e2),
             tot(9, "Итого за полугодие", incomeOf({1, 2}), e1 + e2)},
            {rec(5, 6, "01.08.2024\r\n77", "Торговый сбор за III квартал 2024", N, 1500),
             tot(6, "Итого за III квартал", incomeOf({3}), e3),
             tot(7, "Итого за 9 месяцев", incomeOf({1, 2, 3}), e1 + e2 + e3)},
            {rec(5, 7, "10.10.2024\r\n15", "Продажа товаров / Договор 2 / ООО «Ромашка»", 7000.75, N),
             rec(6, 8, "31.12.2024", "Закупка / Комиссия / Банк", N, 100),
             tot(7, "Итого за IV квартал", incomeOf({4}), e4),
             tot(8, "Итого за год", incomeOf({1, 2, 3, 4}), e1 + e2 + e3 + e4)},
        };
    return {
        {rec(5, 1, "15.01.2024\r\n12", "Продажа товаров / Договор 1 / ООО «Ромашка»", 1000.5, N),
         tot(6, "Итого за I квартал", incomeOf({1}), 0)},
        {rec(5, 2, "05.04.2024", "Аванс / ООО «Ромашка»", 5000, N),
         rec(6, 3, "30.06.2024", "Расходы на ОС и НМА", N, assets2),
         tot(7, "Итого за II квартал", incomeOf({2}), e2),
         tot(8, "Итого за полугодие", incomeOf({1, 2}), e2)},
        {tot(5, "Итого за III квартал", 0, 0), tot(6, "Итого за 9 месяцев", incomeOf({1, 2}), e2)},
        {rec(5, 4, "10.10.2024\r\n15", "Продажа товаров / Договор 2 / ООО «Ромашка»", 7000.75, N),
         tot(6, "Итого за IV квартал", incomeOf({4}), 0), tot(7, "Итого за год", incomeOf({1, 2, 3, 4}), e2)},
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

    // Reference to section I: Inc, Exp, R and the base; no loss.
    const double inc = incomeOf({1, 2, 3, 4}), exp = expenseOf({1, 2, 3, 4}, true), base = inc - exp - 250;
    EXPECT_EQ(out.changedCells(oReference, tmpl, 2), (QStringList{"E2", "E3", "E4", "E5", "E8"}));
    EXPECT_DOUBLE_EQ(out.number(oReference, "E2"), inc);
    EXPECT_DOUBLE_EQ(out.number(oReference, "E3"), exp);
    EXPECT_DOUBLE_EQ(out.number(oReference, "E4"), 250);
    EXPECT_NEAR(out.number(oReference, "E5"), base, 1e-9);
    EXPECT_EQ(out.kind(oReference, "E5"), "n");
    EXPECT_EQ(out.text(oReference, "E8"), "-");

    // Section II: captions by cumulative period; the assets of quarter 2 on its copy only.
    const QStringList captions = {"за I квартал 2024 года", "за полугодие 2024 года",
                                  "за 9 месяцев 2024 года", "за год 2024 года"};
    for (int q = 0; q < 4; ++q) {
        EXPECT_EQ(out.text(oS2q1 + q, "A3"), captions[q]);
        EXPECT_EQ(out.style(oS2q1 + q, "A3"), tmpl.style(3, "A2"));
    }
    const QStringList xs = {"C", "E", "G", "I", "M", "Q", "S", "U", "AE"};
    auto expectTotalRow = [&](int s, int row, std::initializer_list<int> kvs) {
        const QString r = QString::number(row);
        EXPECT_EQ(out.text(s, "A" + r), "Всего за отчетный (налоговый) период");
        for (const QString& c : xs)
            EXPECT_EQ(out.text(s, c + r), "X") << c.toStdString() << r.toStdString();
        const std::pair<QString, int> sums[] = {{"K", 5},  {"O", 7},   {"W", 11},
                                                {"Y", 12}, {"AA", 13}, {"AC", 14}};
        for (const auto& [c, column] : sums) {
            EXPECT_EQ(out.kind(s, c + r), "n") << c.toStdString();
            EXPECT_DOUBLE_EQ(out.number(s, c + r), assetsOf(kvs, column)) << c.toStdString();
        }
        EXPECT_DOUBLE_EQ(out.rowHeight(s, row), 45.07);
    };
    for (int s : {oS2q1, oS2q3, oS2q4}) {
        expectTotalRow(s, 7, {});
        EXPECT_EQ(out.filledCells(s, 8, 200), QStringList());
    }
    expectTotalRow(oS2q2, 9, {2});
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
            EXPECT_EQ(out.value(oS2q2, ref), v) << ref.toStdString();
            if (v.isString()) EXPECT_EQ(out.kind(oS2q2, ref), "s") << ref.toStdString();
            if (v.isDouble()) EXPECT_EQ(out.kind(oS2q2, ref), "n") << ref.toStdString();
        }
    for (int row : {8, 9})
        for (int col = 0; col < 32; col += 2) {
            const QString r = QString::number(row), left = colLetter(col), right = colLetter(col + 1);
            EXPECT_TRUE(out.merges(oS2q2).contains(left + r + ":" + right + r)) << left.toStdString() << row;
            EXPECT_EQ(out.style(oS2q2, left + r), tmpl.style(3, left + "7")) << left.toStdString();
            EXPECT_EQ(out.style(oS2q2, right + r), tmpl.style(3, right + "7")) << right.toStdString();
        }

    // Section III: the one earlier loss (line 030) in row 6, the base in E26, the part of earlier
    // losses it absorbs in E27, no loss of this year, line 030 carried forward from row 31.
    EXPECT_EQ(out.text(oS3, "A1"), tmpl.text(4, "A1") + "\r\nза год 2024 года");
    EXPECT_EQ(out.changedCells(oS3, tmpl, 4),
              (QStringList{"A1", "B6", "E6", "E26", "E27", "E28", "B31", "E31"}));
    EXPECT_DOUBLE_EQ(out.number(oS3, "E6"), 3000);
    EXPECT_EQ(out.text(oS3, "B6"), "2022");
    EXPECT_NEAR(out.number(oS3, "E26"), base, 1e-9);
    EXPECT_DOUBLE_EQ(out.number(oS3, "E27"), 3000);
    EXPECT_EQ(out.kind(oS3, "E28"), "n");
    EXPECT_DOUBLE_EQ(out.number(oS3, "E28"), 0);
    EXPECT_DOUBLE_EQ(out.number(oS3, "E31"), 3000);
    EXPECT_EQ(out.text(oS3, "B31"), "2022");
}

// R1S030 moves the base: exactly zero (Base and Loss both 0), and a loss that carries forward.
TEST(KudirUsn, BaseAndLossDecideTheReferenceAndSectionThree) {
    const double inc = incomeOf({1, 2, 3, 4}), exp = expenseOf({1, 2, 3, 4}, true);
    struct Case {
        QString r1s030;
        double loss;
    };
    const double zeroR = (std::llround(inc * 10000) - std::llround(exp * 10000)) / 10000.0;
    for (const Case& c : {Case{QString::number(zeroR, 'f', 2), 0}, Case{"20000", exp + 20000 - inc}}) {
        SCOPED_TRACE(c.r1s030.toStdString());
        ReportProgram p;
        addSmallYear(p);
        p.setBook("R1S030=" + c.r1s030 + ", S020=500, S110=700");
        CreateKudirUsn(p.env, true);
        ASSERT_EQ(p.dialogs.messages, QStringList());
        const ReadBook out = ReadBook::read(p.kudirPath());
        const ReadBook tmpl = ReadBook::read(p.templatePath(kUsn));
        EXPECT_EQ(out.text(oReference, "E5"), "-");
        // Earlier losses 020, 030 and 110 stand one under another with a row between.
        QStringList changed = {"A1", "B6", "E6", "B8", "E8", "B10", "E10", "E28"};
        if (c.loss > 0) {
            EXPECT_NEAR(out.number(oReference, "E8"), c.loss, 1e-9);
            EXPECT_NEAR(out.number(oS3, "E28"), c.loss, 1e-9);
            EXPECT_NEAR(out.number(oS3, "E31"), c.loss, 1e-9);
            EXPECT_EQ(out.text(oS3, "B31"), "2024");
            // With this year's loss first, only lines 020 to 100 follow: 110 does not fit.
            changed << "B31"
                    << "E31"
                    << "B33"
                    << "E33"
                    << "B35"
                    << "E35";
            EXPECT_EQ(out.text(oS3, "B33"), "2023");
            EXPECT_EQ(out.text(oS3, "B35"), "2022");
        } else {
            EXPECT_EQ(out.text(oReference, "E8"), "-");
            EXPECT_DOUBLE_EQ(out.number(oS3, "E28"), 0);
            changed << "B31"
                    << "E31"
                    << "B33"
                    << "E33"
                    << "B35"
                    << "E35";
            EXPECT_EQ(out.text(oS3, "B31"), "2023");
            EXPECT_EQ(out.text(oS3, "B35"), "2014");
            EXPECT_DOUBLE_EQ(out.number(oS3, "E35"), 700);
        }
        EXPECT_EQ(out.text(oS3, "B10"), "2014");
        EXPECT_DOUBLE_EQ(out.number(oS3, "E10"), 700);
        // E26 and E27 keep the template's content: the base is not positive.
        EXPECT_EQ(out.changedCells(oS3, tmpl, 4), changed);
    }
}

TEST(KudirUsn, IncomeVariantDropsExpensesAndAddsTheTradeFeeSheet) {
    ReportProgram p;
    addSmallYear(p, "ip");
    p.setBook("R1S030='не число'"); // not read by this variant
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
    EXPECT_EQ(out.text(s, "A1"), tmpl.text(5, "A1") + "\r\nза год 2024 года");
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
        if (c.type == "ul")
            EXPECT_EQ(out.text(oTitle, "J17") + out.text(oTitle, "N17") + out.text(oTitle, "V17"), "871");
        // An empty bank text leaves A30 empty and writes no second line.
        EXPECT_EQ(out.text(oTitle, "A30"), QString());
        EXPECT_EQ(out.value(oTitle, "A32"), tmpl.value(0, "A32"));
    }
}
