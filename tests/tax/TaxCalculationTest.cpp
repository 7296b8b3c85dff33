#include <gtest/gtest.h>

#include "Printing.h"
#include "TaxCalculation.h"
#include "TaxMoney.h"

namespace {

PeriodAmounts amounts(qint64 q1, qint64 h1, qint64 m9, qint64 y) {
    return {roubles(q1), roubles(h1), roubles(m9), roubles(y)};
}

TaxSettings settings(TaxObject object, int rate, bool employees = false, bool fixedFromQ1 = false) {
    TaxSettings s;
    s.object = object;
    s.rate = rate;
    s.employees = employees;
    s.fixedContributionsFromQ1 = fixedFromQ1;
    return s;
}

// Whole roubles, as the declaration has them.
struct Row {
    qint64 base, tax, contributionsReduction, tradeFeeReduction, due, payable, overpaid;
};

struct Case {
    const char* name;
    TaxInput input{};
    std::array<Row, kTaxPeriods> rows{};
    qint64 lossUsed = 0;   // the year
    qint64 minimumTax = 0; // the year
    bool minimumTaxApplies = false;
};

std::vector<Case> cases() {
    std::vector<Case> list;
    {
        // 6 %, no employees; the fixed 49 500 paid in March.
        // tax: 300 000 × 6 % = 18 000; 42 000; 66 000; 90 000. The contributions may take the whole tax:
        // Q1 and H1 reduced to 0; 9M 66 000 − 49 500 = 16 500; year 90 000 − 49 500 = 40 500.
        // payable: 0, 0, 16 500, 40 500 − 16 500 = 24 000.
        Case c{"contributions wipe out the first advances"};
        c.input.year = 2024;
        c.input.settings = settings(TaxObject::Income, 600);
        c.input.income = amounts(300000, 700000, 1100000, 1500000);
        c.input.contributions = amounts(49500, 49500, 49500, 49500);
        c.rows = {{{300000, 18000, 18000, 0, 0, 0, 0},
                   {700000, 42000, 42000, 0, 0, 0, 0},
                   {1100000, 66000, 49500, 0, 16500, 16500, 0},
                   {1500000, 90000, 49500, 0, 40500, 24000, 0}}};
        list.push_back(c);
    }
    {
        // 6 % with employees: the contributions take at most half the tax.
        // Q1: 1 000 010 × 6 % = 60 000,60 → 60 001; half 30 000,50 → 30 000 (down, never above half);
        //     due 30 001.
        // H1: 120 000; half 60 000 > paid 50 000 → reduced by 50 000; due 70 000; payable 70 000 − 30 001 =
        // 39 999. 9M: 180 000; half 90 000 < paid 100 000 → due 90 000; payable 20 000. Y: 240 000; half 120
        // 000 > paid 110 000 → due 130 000; payable 40 000.
        Case c{"employees: at most half of the tax"};
        c.input.year = 2024;
        c.input.settings = settings(TaxObject::Income, 600, true);
        c.input.income = amounts(1000010, 2000000, 3000000, 4000000);
        c.input.contributions = amounts(40000, 50000, 100000, 110000);
        c.rows = {{{1000010, 60001, 30000, 0, 30001, 30001, 0},
                   {2000000, 120000, 50000, 0, 70000, 39999, 0},
                   {3000000, 180000, 90000, 0, 90000, 20000, 0},
                   {4000000, 240000, 110000, 0, 130000, 40000, 0}}};
        list.push_back(c);
    }
    {
        // 6 % with a trade fee of 15 000 a quarter, taken after the contributions, at most what is left.
        // Q1: 30 000 − 10 000 = 20 000; fee 15 000 → due 5 000.
        // H1: 54 000 − 20 000 = 34 000; fee 30 000 → due 4 000: 1 000 less than before, nothing to pay.
        // 9M: 72 000 − 30 000 = 42 000; fee 45 000 → 42 000 → due 0; 4 000 to set off.
        // Y: 96 000 − 53 658 = 42 342; fee 60 000 → 42 342 → due 0.
        Case c{"trade fee after the contributions"};
        c.input.year = 2025;
        c.input.settings = settings(TaxObject::Income, 600);
        c.input.income = amounts(500000, 900000, 1200000, 1600000);
        c.input.contributions = amounts(10000, 20000, 30000, 53658);
        c.input.tradeFees = amounts(15000, 30000, 45000, 60000);
        c.rows = {{{500000, 30000, 10000, 15000, 5000, 5000, 0},
                   {900000, 54000, 20000, 30000, 4000, 0, 1000},
                   {1200000, 72000, 30000, 42000, 0, 0, 4000},
                   {1600000, 96000, 53658, 42342, 0, 0, 0}}};
        list.push_back(c);
    }
    {
        // 6 %, the fixed 53 658 of 2025 counted from the first quarter although paid in June; the 1 % of
        // 2024 (5 000) paid in Q1 still counts as paid. Counted every period: 5 000 + 53 658 = 58 658,
        // the June payment replaced, not added.
        // due: 60 000 − 58 658 = 1 342; 120 000 − 58 658 = 61 342; 121 342; 181 342.
        Case c{"fixed contributions counted from the first quarter"};
        c.input.year = 2025;
        c.input.settings = settings(TaxObject::Income, 600, false, true);
        c.input.income = amounts(1000000, 2000000, 3000000, 4000000);
        c.input.contributions = amounts(5000, 58658, 58658, 58658);
        c.input.fixedContributionsPaid = amounts(0, 53658, 53658, 53658);
        c.rows = {{{1000000, 60000, 58658, 0, 1342, 1342, 0},
                   {2000000, 120000, 58658, 0, 61342, 60000, 0},
                   {3000000, 180000, 58658, 0, 121342, 60000, 0},
                   {4000000, 240000, 58658, 0, 181342, 60000, 0}}};
        list.push_back(c);
    }
    {
        // 6 %: refunds outweigh the first quarter's income. Base and tax 0, nothing to reduce; then
        // 100 000, 200 000, 300 000 × 6 % = 6 000, 12 000, 18 000, less the 5 000 paid in Q1.
        Case c{"refunds outweigh the first quarter"};
        c.input.year = 2025;
        c.input.settings = settings(TaxObject::Income, 600);
        c.input.income = amounts(-10000, 100000, 200000, 300000);
        c.input.contributions = amounts(5000, 5000, 5000, 5000);
        c.rows = {{{0, 0, 0, 0, 0, 0, 0},
                   {100000, 6000, 5000, 0, 1000, 1000, 0},
                   {200000, 12000, 5000, 0, 7000, 6000, 0},
                   {300000, 18000, 5000, 0, 13000, 6000, 0}}};
        list.push_back(c);
    }
    {
        // 15 %, a company with a loss at 9 months and at the year.
        // Q1 and H1: base 100 000 → 15 000; 9M: expenses exceed income, base 0, the 15 000 to set off.
        // Y: income 2 000 049,60 → 2 000 050 on the declaration; base 0; minimum tax 1 % = 20 000,50 →
        //    20 001 (from the unrounded income it would be 20 000,496 → 20 000); payable 20 001 − 0.
        Case c{"loss year: minimum tax"};
        c.input.year = 2024;
        c.input.kind = OrgKind::Company;
        c.input.settings = settings(TaxObject::IncomeLessExpenses, 1500);
        c.input.income = amounts(400000, 800000, 1200000, 0);
        c.input.income[kYear] = Money::fromUnits(20000496000);
        c.input.expenses = amounts(300000, 700000, 1300000, 2100000);
        c.rows = {{{100000, 15000, 0, 0, 15000, 15000, 0},
                   {100000, 15000, 0, 0, 15000, 0, 0},
                   {0, 0, 0, 0, 0, 0, 15000},
                   {0, 0, 0, 0, 20001, 20001, 0}}};
        c.minimumTax = 20001;
        c.minimumTaxApplies = true;
        list.push_back(c);
    }
    {
        // 15 % with an earlier loss of 300 000 and a minimum tax difference of 50 000 (line 030),
        // both at the year only.
        // Q1..9M: 400 000, 800 000, 1 200 000 × 15 % = 60 000, 120 000, 180 000.
        // Y: expenses 2 500 000 + 50 000 = 2 550 000; 4 000 000 − 2 550 000 = 1 450 000; − 300 000 =
        //    1 150 000 × 15 % = 172 500 > minimum 40 000; 7 500 less than the advances.
        Case c{"earlier loss at the year"};
        c.input.year = 2025;
        c.input.settings = settings(TaxObject::IncomeLessExpenses, 1500);
        c.input.income = amounts(1000000, 2000000, 3000000, 4000000);
        c.input.expenses = amounts(600000, 1200000, 1800000, 2500000);
        c.input.minimumTaxDifference = roubles(50000);
        c.input.earlierLosses = roubles(300000);
        c.rows = {{{400000, 60000, 0, 0, 60000, 60000, 0},
                   {800000, 120000, 0, 0, 120000, 60000, 0},
                   {1200000, 180000, 0, 0, 180000, 60000, 0},
                   {1150000, 172500, 0, 0, 172500, 0, 7500}}};
        c.lossUsed = 300000;
        c.minimumTax = 40000;
        list.push_back(c);
    }
    {
        // The same year with 2 000 000 of earlier losses claimed: the year's 1 450 000 could all be
        // taken, but below a base of 266 669 (× 15 % = 40 000,35 → 40 000) the minimum tax of 40 000
        // is due anyway: 1 183 331 is taken, the rest carried forward; 140 000 of the advances set off.
        Case c = list.back();
        c.name = "earlier loss larger than the base";
        c.input.earlierLosses = roubles(2000000);
        c.rows[kYear] = {266669, 40000, 0, 0, 40000, 0, 140000};
        c.lossUsed = 1183331;
        list.push_back(c);
    }
    {
        // The minimum tax applies without the earlier loss: income 4 000 000, expenses 3 800 000, tax
        // 200 000 × 15 % = 30 000 < 40 000. Taking the 100 000 would waste it: none is taken.
        // Q1 100 000 → 15 000; H1 200 000 → 30 000, 15 000 more; 9M 200 000 → 30 000; Y 40 000.
        Case c{"a loss is not spent on the minimum tax"};
        c.input.year = 2025;
        c.input.settings = settings(TaxObject::IncomeLessExpenses, 1500);
        c.input.income = amounts(1000000, 2000000, 3000000, 4000000);
        c.input.expenses = amounts(900000, 1800000, 2800000, 3800000);
        c.input.earlierLosses = roubles(100000);
        c.rows = {{{100000, 15000, 0, 0, 15000, 15000, 0},
                   {200000, 30000, 0, 0, 30000, 15000, 0},
                   {200000, 30000, 0, 0, 30000, 0, 0},
                   {200000, 30000, 0, 0, 40000, 10000, 0}}};
        c.minimumTax = 40000;
        c.minimumTaxApplies = true;
        list.push_back(c);
    }
    {
        // A regional rate of 7,5 % on income less expenses.
        // Q1: 333 333,33 → 333 333; 111 111,11 → 111 111; base 222 222 × 7,5 % = 16 666,65 → 16 667.
        // H1: 400 000 × 7,5 % = 30 000, payable 13 333. 9M: 500 000 → 37 500, payable 7 500.
        // Y: 400 000 → 30 000 > minimum 15 000; 7 500 to set off.
        Case c{"regional rate 7,5 %"};
        c.input.year = 2026;
        c.input.settings = settings(TaxObject::IncomeLessExpenses, 750);
        c.input.income = amounts(0, 700000, 1000000, 1500000);
        c.input.income[kFirstQuarter] = Money::fromUnits(3333333300);
        c.input.expenses = amounts(0, 300000, 500000, 1100000);
        c.input.expenses[kFirstQuarter] = Money::fromUnits(1111111100);
        c.rows = {{{222222, 16667, 0, 0, 16667, 16667, 0},
                   {400000, 30000, 0, 0, 30000, 13333, 0},
                   {500000, 37500, 0, 0, 37500, 7500, 0},
                   {400000, 30000, 0, 0, 30000, 0, 7500}}};
        c.minimumTax = 15000;
        list.push_back(c);
    }
    return list;
}

} // namespace

TEST(TaxCalculation, WorkedExamples) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const TaxResult r = calculateTax(c.input);
        for (int p = 0; p < kTaxPeriods; ++p) {
            SCOPED_TRACE(taxPeriodName(p).toStdString());
            const TaxPeriodRow& got = r.periods[p];
            const Row& want = c.rows[p];
            EXPECT_EQ(got.base, roubles(want.base));
            EXPECT_EQ(got.tax, roubles(want.tax));
            EXPECT_EQ(got.contributionsReduction, roubles(want.contributionsReduction));
            EXPECT_EQ(got.tradeFeeReduction, roubles(want.tradeFeeReduction));
            EXPECT_EQ(got.due, roubles(want.due));
            EXPECT_EQ(got.payable, roubles(want.payable));
            EXPECT_EQ(got.overpaid, roubles(want.overpaid));
        }
        EXPECT_EQ(r.periods[kYear].lossUsed, roubles(c.lossUsed));
        EXPECT_EQ(r.periods[kYear].minimumTax, roubles(c.minimumTax));
        EXPECT_EQ(r.minimumTaxApplies, c.minimumTaxApplies);
        EXPECT_TRUE(r.warnings.isEmpty()) << r.warnings.join(QLatin1Char('\n')).toStdString();
    }
}

// 2026: 25 April and 25 July are Saturdays, 25 October a Sunday; in 2027 28 March and 25 April are
// Sundays. The 28ths of 2026 fall on working days.
TEST(TaxCalculation, DeadlinesMoveOffDaysOff) {
    TaxInput in;
    in.year = 2026;
    in.settings = settings(TaxObject::Income, 600);
    const TaxResult ip = calculateTax(in);
    const std::array<QDate, 4> pay{QDate(2026, 4, 28), QDate(2026, 7, 28), QDate(2026, 10, 28),
                                   QDate(2027, 4, 28)};
    const std::array<QDate, 4> notice{QDate(2026, 4, 27), QDate(2026, 7, 27), QDate(2026, 10, 26), QDate()};
    for (int p = 0; p < kTaxPeriods; ++p) {
        EXPECT_EQ(ip.periods[p].deadline, pay[p]) << p;
        EXPECT_EQ(ip.periods[p].noticeDeadline, notice[p]) << p;
    }
    EXPECT_EQ(ip.declarationDeadline, QDate(2027, 4, 26));

    in.kind = OrgKind::Company;
    const TaxResult ul = calculateTax(in);
    EXPECT_EQ(ul.periods[kFirstQuarter].deadline, QDate(2026, 4, 28));
    EXPECT_EQ(ul.periods[kYear].deadline, QDate(2027, 3, 29));
    EXPECT_EQ(ul.declarationDeadline, QDate(2027, 3, 25));
}

TEST(TaxCalculation, WarnsOfIncomeLimitsAndUnknownYears) {
    struct {
        int year;
        qint64 incomeUnits;
        QString warning; // a part of the one warning expected, or empty for none
    } cases[] = {
        {2025, 600000000000, {}}, // 60 000 000: not above the limit
        {2025, 600000000100, QStringLiteral("предел освобождения от НДС в 2025 году")},
        {2026, 200000000100, QStringLiteral("предел освобождения от НДС в 2026 году")}, // 20 000 000,01
        {2024, 5000000000000, {}}, // no exemption limit in the table for 2024
        {2022, 0, QStringLiteral("на 2022 год программе не известны")},
    };
    for (const auto& c : cases) {
        TaxInput in;
        in.year = c.year;
        in.settings = settings(TaxObject::Income, 600);
        in.income.fill(Money::fromUnits(c.incomeUnits));
        const TaxResult r = calculateTax(in);
        if (c.warning.isEmpty()) {
            EXPECT_TRUE(r.warnings.isEmpty()) << c.year << r.warnings.join(QLatin1Char('\n')).toStdString();
        } else {
            ASSERT_EQ(r.warnings.size(), 1) << c.year;
            EXPECT_TRUE(r.warnings[0].contains(c.warning)) << r.warnings[0].toStdString();
        }
    }
}
