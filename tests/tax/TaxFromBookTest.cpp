#include <gtest/gtest.h>

#include "Printing.h"
#include "TaxMoney.h"
#include "TaxReport.h"
#include "TaxRules.h"

namespace {

ContributionPayment paid(const QDate& date, int forYear, const QString& kind, qint64 amount) {
    return {date, forYear, kind, roubles(amount), QString()};
}

} // namespace

// The book's quarters become cumulative periods; a contribution counts from the day it was paid,
// within the book's year only.
TEST(TaxFromBook, PeriodsAndContributionsByTheDayPaid) {
    TaxBookFigures book;
    book.year = 2025;
    book.income = {roubles(100), roubles(200), roubles(300), roubles(400)};
    book.expenses = {roubles(10), roubles(20), roubles(30), roubles(40)};
    book.tradeFees = {roubles(1), roubles(0), roubles(0), roubles(2)};
    book.line030 = roubles(5);
    book.earlierLosses = roubles(7);
    book.contributions = {
        paid(QDate(2025, 3, 31), 2025, contribution::kFixed, 1000),      // the last day of Q1
        paid(QDate(2025, 4, 1), 2024, contribution::kOnePercent, 2000),  // the first of Q2
        paid(QDate(2025, 12, 31), 2025, contribution::kFixed, 4000),     // the year only
        paid(QDate(2024, 12, 28), 2024, contribution::kFixed, 8000),     // the year before: nowhere
        paid(QDate(2026, 1, 9), 2025, contribution::kOnePercent, 16000), // the year after: nowhere
        paid(QDate(), 2025, contribution::kFixed, 32000),                // no readable date: nowhere
    };
    TaxSettings s;
    s.rate = 600;
    TaxInput in = taxInputFromBook(book, s);
    const PeriodAmounts income{roubles(100), roubles(300), roubles(600), roubles(1000)};
    EXPECT_EQ(in.income, income);
    const PeriodAmounts contributions{roubles(1000), roubles(3000), roubles(3000), roubles(7000)};
    EXPECT_EQ(in.contributions, contributions);
    // Only the fixed payments for the book's own year are replaced by the year's amount.
    const PeriodAmounts fixed{roubles(1000), roubles(1000), roubles(1000), roubles(5000)};
    EXPECT_EQ(in.fixedContributionsPaid, fixed);
    // "Доходы": the trade fee reduces the tax; lines 030 and 130 have no part in it.
    const PeriodAmounts fees{roubles(1), roubles(1), roubles(1), roubles(3)};
    EXPECT_EQ(in.tradeFees, fees);
    EXPECT_EQ(in.minimumTaxDifference, Money());
    EXPECT_EQ(in.earlierLosses, Money());

    // "Доходы минус расходы": the trade fee is an expense of the book, as section I prints it.
    s.object = TaxObject::IncomeLessExpenses;
    s.rate = 1500;
    in = taxInputFromBook(book, s);
    const PeriodAmounts expenses{roubles(11), roubles(31), roubles(61), roubles(103)};
    EXPECT_EQ(in.expenses, expenses);
    EXPECT_EQ(in.tradeFees, PeriodAmounts{});
    EXPECT_EQ(in.minimumTaxDifference, roubles(5));
    EXPECT_EQ(in.earlierLosses, roubles(7));
}

// The declaration's section 1 takes the amounts to pay and to set off period by period.
TEST(TaxFromBook, DeclarationSectionOneFromThePayments) {
    TaxInput in;
    in.year = 2025;
    in.settings.rate = 600;
    in.settings.oktmo = QStringLiteral("45378000001");
    // Tax 6 000, 12 000, 18 000, 24 000; a contribution of 15 000 paid in the second quarter:
    // due 6 000, 0, 3 000, 9 000 — to pay 6 000, then 6 000 to set off, then 3 000 and 6 000.
    in.income = {roubles(100000), roubles(200000), roubles(300000), roubles(400000)};
    in.contributions = {Money(), roubles(15000), roubles(15000), roubles(15000)};
    const auto lines = declarationLines(in, calculateTax(in));
    QMap<QString, QString> got;
    for (const DeclarationLine& l : lines)
        got[l.section + QLatin1Char(':') + l.code] =
            l.value.amount ? QString::number(l.value.amount->units() / 10000) : l.value.text;
    const QMap<QString, QString> want{
        {"1.1:010", "45378000001"}, {"1.1:020", "6000"},    {"1.1:040", "0"},      {"1.1:050", "6000"},
        {"1.1:070", "3000"},        {"1.1:080", "0"},       {"1.1:100", "6000"},   {"1.1:110", "0"},
        {"2.1.1:131", "12000"},     {"2.1.1:141", "12000"}, {"2.1.1:143", "15000"}};
    for (auto it = want.begin(); it != want.end(); ++it)
        EXPECT_EQ(got.value(it.key()).toStdString(), it.value().toStdString()) << it.key().toStdString();
    EXPECT_FALSE(got.contains("2.1.2:150")); // no trade fee: no section 2.1.2
    EXPECT_FALSE(got.contains("2.2:210"));
}

// The status bar names the first payment still ahead: an advance or the year's tax, or a sole
// trader's own contributions for the year that the register does not show paid in full.
TEST(TaxFromBook, NearestPaymentAheadCountsTheContributionsStillOwed) {
    BookTax tax;
    tax.figures.year = 2026;
    tax.figures.income = {roubles(150000), roubles(320000), Money(), Money()};
    tax.figures.tradeFees = {roubles(12000), Money(), Money(), Money()};
    tax.figures.contributions = {paid(QDate(2026, 3, 20), 2026, contribution::kFixed, 15000)};
    tax.settings = defaultTaxSettings(2026);
    tax.settingsSaved = true;
    tax.input = taxInputFromBook(tax.figures, tax.settings);
    tax.result = calculateTax(tax.input);
    const auto at = [&](const QDate& today) {
        return nearestDeadlineText(tax, today).replace(QChar(0xA0), u' ');
    };
    // Half-year: 470 000 × 6 % = 28 200, less 15 000 contributions and 12 000 trade fee: 1 200 by 28 July.
    EXPECT_EQ(at(QDate(2026, 5, 1)),
              "Ближайший срок уплаты налога: 28.07.2026, 1 200 ₽ (аванс за "
              "полугодие)");
    // Nothing more to pay in tax; the fixed 57 390 less the 15 000 paid is due on 28 December.
    EXPECT_EQ(at(QDate(2026, 12, 16)),
              "Ближайший срок уплаты взносов: 28.12.2026, 42 390,00 ₽ "
              "(фиксированные за 2026 год)");
    // Then 1 % of the 170 000 above 300 000, by 1 July of the next year.
    EXPECT_EQ(
        at(QDate(2026, 12, 29)),
        "Ближайший срок уплаты взносов: 01.07.2027, 1 700,00 ₽ (1 % свыше "
        "300 000 ₽ за 2026 год)");
    // A company pays no contributions of its own.
    tax.figures.company = true;
    EXPECT_EQ(at(QDate(2026, 12, 29)), "");
    // Nothing is calculated on settings nobody saved.
    tax.figures.company = false;
    tax.settingsSaved = false;
    EXPECT_EQ(at(QDate(2026, 5, 1)), "");
}

namespace {

QMap<QString, QString> lineValues(const TaxInput& in) {
    QMap<QString, QString> got;
    for (const DeclarationLine& l : declarationLines(in, calculateTax(in)))
        got[l.section + QLatin1Char(':') + l.code] =
            l.value.amount ? QString::number(l.value.amount->units() / 10000) : l.value.text;
    return got;
}

} // namespace

// The lines depend on the form of the year: 101 and 201 up to 2024, the flag 102 from the
// employees, the loss of the periods in 250–253, the basis of a reduced rate in 124 and 264.
TEST(TaxFromBook, DeclarationLinesOfTheFormOfTheYear) {
    TaxInput in;
    in.year = 2024;
    in.settings.rate = 600;
    in.settings.employees = true;
    in.income = {roubles(100000), roubles(200000), roubles(300000), roubles(400000)};
    QMap<QString, QString> got = lineValues(in);
    EXPECT_EQ(got.value("2.1.1:101"), "1");
    EXPECT_EQ(got.value("2.1.1:102"), "1");
    EXPECT_FALSE(got.contains("2.1.1:150")); // the 2024 form has no lines for the own contributions
    EXPECT_EQ(got.value("2.1.1:124"), "—");
    in.settings.employees = false;
    EXPECT_EQ(lineValues(in).value("2.1.1:102"), "2");
    in.kind = OrgKind::Company;
    EXPECT_EQ(lineValues(in).value("2.1.1:102"), "1");

    // A loss year of 2025 on income less expenses at 5 %: the loss of each period cumulative; the
    // minimum tax 4 000 due with no advances: line 120. No basis of the rate given: said so.
    in.year = 2025;
    in.kind = OrgKind::SoleTrader;
    in.settings.object = TaxObject::IncomeLessExpenses;
    in.settings.rate = 500;
    in.expenses = {roubles(150000), roubles(300000), roubles(450000), roubles(600000)};
    got = lineValues(in);
    EXPECT_FALSE(got.contains("2.2:201"));
    EXPECT_FALSE(got.contains("2.1.1:110"));
    const QMap<QString, QString> want{{"2.2:243", "0"},      {"2.2:250", "50000"},  {"2.2:251", "100000"},
                                      {"2.2:252", "150000"}, {"2.2:253", "200000"}, {"2.2:280", "4000"},
                                      {"1.2:100", "0"},      {"1.2:120", "4000"},   {"2.2:230", "0"}};
    for (auto it = want.begin(); it != want.end(); ++it)
        EXPECT_EQ(got.value(it.key()), it.value()) << it.key().toStdString();
    EXPECT_TRUE(got.value("2.2:264").startsWith("не указано")) << got.value("2.2:264").toStdString();
    in.settings.rateBasis = rateBasisOf("12", "1", "");
    EXPECT_EQ(lineValues(in).value("2.2:264"), "3462010/001200010000");
}
