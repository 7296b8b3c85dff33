/*
 * Calculates the simplified tax for the four cumulative periods of a year, from income to the
 * amount payable and its deadline. calculateTax goes through the periods in order and fills each
 * row by the branch for the tax object, where contributions and trade fees reduce the tax itself,
 * or expenses and earlier losses reduce its base. What is due for one period is carried into the
 * next, so a row's payable amount depends on the rows before it. A year without rules still gets
 * its amounts, but no payment dates and no income limits.
 */
#include "TaxCalculation.h"

#include <algorithm>

#include <QLocale>

#include "TaxMoney.h"
#include "TaxRules.h"
#include "WorkingDays.h"

namespace {

// The contribution and trade fee steps of the object "Доходы".
void reduceIncomeTax(const TaxInput& in, const YearRules* rules, int p, TaxPeriodRow& row) {
    Money counted = in.contributions[p];
    Money fixed = in.fixedContributionsPaid[p];
    const bool soleTrader = in.kind == OrgKind::SoleTrader;
    // A company has no fixed contributions of its own: the setting only ever applies to a sole trader.
    if (in.settings.fixedContributionsFromQ1 && soleTrader && rules) {
        // The paid part is taken out before the year's amount goes in, or it would count twice.
        // With 20 000 paid, 10 000 of it fixed, and a yearly amount of 50 000, counted becomes 60
        // 000.
        counted += rules->fixedContributions - fixed;
        fixed = rules->fixedContributions;
    }
    row.contributions = roundedTo(counted, kRouble);
    // Needs row.tax to be set already. With employees, a tax of 1 001 gives a cap of 500, not 501.
    row.contributionsCap = in.settings.employees ? halfInRoublesDown(row.tax) : row.tax;
    // The lower bound keeps a negative total of contributions from raising the tax.
    row.contributionsReduction = std::clamp(row.contributions, Money(), row.contributionsCap);
    if (soleTrader) {
        // These two split the reduction and add nothing to it. With a reduction of 500, 450 of
        // fixed and 100 of the 1 % contributions come out as 450 and 50.
        row.ownFixedReduction = std::clamp(roundedTo(fixed, kRouble), Money(), row.contributionsReduction);
        row.ownOnePercentReduction = std::clamp(roundedTo(in.onePercentPaid[p], kRouble), Money(),
                                                row.contributionsReduction - row.ownFixedReduction);
    }
    row.tradeFees = roundedTo(in.tradeFees[p], kRouble);
    // The fee can use only the tax the contributions have left, so due never falls below zero.
    row.tradeFeeReduction = std::clamp(row.tradeFees, Money(), row.tax - row.contributionsReduction);
    row.due = row.tax - row.contributionsReduction - row.tradeFeeReduction;
}

void taxIncomeLessExpenses(const TaxInput& in, int p, TaxPeriodRow& row) {
    const bool year = p == kYear;
    // The difference is added before rounding, so the year's expenses are rounded once, as one
    // sum.
    row.expenses = roundedTo(in.expenses[p] + (year ? in.minimumTaxDifference : Money()), kRouble);
    const Money profit = std::max(row.income - row.expenses, Money());
    row.periodLoss = std::max(row.expenses - row.income, Money());
    // Earlier losses reduce the base of the year only, never below zero.
    if (year)
        row.lossUsed = earlierLossTaken(row.income, profit, roundedTo(in.earlierLosses, kRouble), row.rate);
    row.base = profit - row.lossUsed;
    row.tax = percentOf(row.base, row.rate, kRouble);
    row.due = row.tax;
    // row.tax keeps the ordinary tax even when the minimum is higher; calculateTax compares the
    // two later to set minimumTaxApplies.
    if (year) {
        row.minimumTax = percentOf(std::max(row.income, Money()), kMinimumTaxRate, kRouble);
        row.due = std::max(row.tax, row.minimumTax);
    }
}

QString roublesText(Money amount) {
    return QLocale().toString(roundedTo(amount, kRouble).units() / kRouble.units()) + QStringLiteral(" ₽");
}

void addLimitWarning(QStringList& warnings, Money income, const std::optional<Money>& limit,
                     const QString& what) {
    // An empty limit gives no warning, and neither does income exactly equal to it.
    if (limit && income > *limit)
        warnings << QStringLiteral("Доходы за год %1 превышают %2 — %3")
                        .arg(roublesText(income), roublesText(*limit), what);
}

} // namespace

Money earlierLossTaken(Money income, Money profit, Money available, int rate) {
    // The profit must not be negative, since std::clamp needs ordered bounds; the caller passes it
    // already floored at zero.
    const Money full = std::clamp(available, Money(), profit);
    const Money minimumTax = percentOf(std::max(income, Money()), kMinimumTaxRate, kRouble);
    if (!(percentOf(profit - full, rate, kRouble) < minimumTax)) return full;
    // The minimum tax is due whatever is taken beyond the point where the ordinary tax falls to it:
    // the largest base whose tax is not above the minimum tax is kept.
    if (rate <= 0) return Money();
    // Integer division gives a starting point and the loops settle the rounding. For income of 1
    // 000 000, profit of 100 000, losses of 80 000 and a rate of 1500, the minimum tax is 10 000
    // and the start 66 666. The first loop reaches 66 669, whose tax still rounds to 10 000, so 33
    // 331 of the losses is taken.
    Money base = roubles(minimumTax.units() / kRouble.units() * 10000 / rate);
    while (percentOf(base + kRouble, rate, kRouble) <= minimumTax)
        base += kRouble;
    while (base > Money() && percentOf(base, rate, kRouble) > minimumTax)
        base -= kRouble;
    // A profit already smaller than the base gives a negative difference, and then no loss is
    // taken.
    return std::clamp(profit - base, Money(), full);
}

QString taxPeriodName(int period) {
    switch (period) {
    case kFirstQuarter:
        return QStringLiteral("I квартал");
    case kHalfYear:
        return QStringLiteral("полугодие");
    case kNineMonths:
        return QStringLiteral("9 месяцев");
    default:
        return QStringLiteral("год");
    }
}

TaxResult calculateTax(const TaxInput& in) {
    TaxResult result;
    const YearRules* rules = rulesForYear(in.year);
    const bool soleTrader = in.kind == OrgKind::SoleTrader;
    Money dueBefore;
    for (int p = 0; p < kTaxPeriods; ++p) {
        TaxPeriodRow& row = result.periods[p];
        row.income = roundedTo(in.income[p], kRouble);
        row.rate = in.settings.rate;
        if (in.settings.object == TaxObject::Income) {
            // Refunds may outweigh a quarter's income; a base is never negative.
            row.base = std::max(row.income, Money());
            row.tax = percentOf(row.base, row.rate, kRouble);
            reduceIncomeTax(in, rules, p, row);
        } else {
            taxIncomeLessExpenses(in, p, row);
        }
        // At most one of the two is positive. With 3 000 due after 5 000, nothing is payable and 2
        // 000 is overpaid.
        row.payable = std::max(row.due - dueBefore, Money());
        row.overpaid = std::max(dueBefore - row.due, Money());
        dueBefore = row.due;
        // Must stay below the update of dueBefore, or in a year without rules each period would be
        // charged from zero.
        if (!rules) continue;
        const TaxDeadlines& d = *rules->deadlines;
        if (p == kYear) {
            row.deadline = nextWorkingDay((soleTrader ? d.yearTaxSoleTrader : d.yearTaxCompany).in(in.year));
        } else {
            row.deadline = nextWorkingDay(d.advances[p].in(in.year));
            row.noticeDeadline = nextWorkingDay(d.notices[p].in(in.year));
        }
    }
    result.calendarNotice = dayOffTransfersNotice(in.year, in.year + 1);
    const TaxPeriodRow& year = result.periods[kYear];
    result.minimumTaxApplies =
        in.settings.object == TaxObject::IncomeLessExpenses && year.minimumTax > year.tax;
    if (!rules) {
        result.warnings << QStringLiteral(
                               "Правила налога на %1 год программе не известны: сроки, фиксированные "
                               "взносы и пределы доходов не учтены")
                               .arg(in.year);
        return result;
    }
    const TaxDeadlines& d = *rules->deadlines;
    result.declarationDeadline =
        nextWorkingDay((soleTrader ? d.declarationSoleTrader : d.declarationCompany).in(in.year));
    // The limits are compared with the income itself: a limit passed by kopecks is passed.
    addLimitWarning(result.warnings, in.income[kYear], rules->vatFreeLimit,
                    QStringLiteral("предел освобождения от НДС в %1 году").arg(in.year));
    addLimitWarning(result.warnings, in.income[kYear], rules->simplifiedIncomeLimit,
                    QStringLiteral("предел доходов для упрощенной системы в %1 году").arg(in.year));
    return result;
}
