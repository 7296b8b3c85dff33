#pragma once

#include <array>

#include <QDate>
#include <QStringList>

#include "Money.h"
#include "TaxSettings.h"

enum class OrgKind { SoleTrader, Company };

// The cumulative periods of the tax year, in order: each runs from 1 January.
enum TaxPeriod { kFirstQuarter, kHalfYear, kNineMonths, kYear, kTaxPeriods };
// "I квартал", "полугодие", "9 месяцев", "год".
QString taxPeriodName(int period);

using PeriodAmounts = std::array<Money, kTaxPeriods>;

// What the calculation takes from the book; every amount runs from 1 January to the period's end.
struct TaxInput {
    int year = 0;
    OrgKind kind = OrgKind::SoleTrader;
    TaxSettings settings;
    PeriodAmounts income{};
    // The expenses of the book, the assets' share as it is spread; "Доходы минус расходы" only.
    PeriodAmounts expenses{};
    // Every contribution paid within the period, whatever year or person it is for.
    PeriodAmounts contributions{};
    // The part of `contributions` that is the sole trader's fixed amount for this year: with the
    // fixed contributions counted from the first quarter it is replaced by the whole year's amount.
    PeriodAmounts fixedContributionsPaid{};
    // The part of `contributions` that is the sole trader's 1 % above 300 000 ₽, for any year.
    PeriodAmounts onePercentPaid{};
    PeriodAmounts tradeFees{};
    // The year only, "Доходы минус расходы": the excess of the minimum tax paid for the previous year
    // over the ordinary tax (line 030 of the note to section I), counted as an expense; and the
    // earlier years' losses that may be taken against this year's base (section III, lines 020–110).
    Money minimumTaxDifference;
    Money earlierLosses;
};

// One row of the calculation, in the order the steps are taken. Amounts on the declaration are
// whole roubles.
struct TaxPeriodRow {
    Money income;
    Money expenses;         // with the minimum tax difference at the year
    Money lossUsed;         // at most income − expenses, and only what lowers the tax
    Money periodLoss;       // expenses − income, when positive
    Money base;             // income, or income − expenses − loss used
    int rate = 0;           // hundredths of a percent
    Money tax;              // base × rate
    Money contributions;    // "Доходы": the contributions that may reduce the tax
    Money contributionsCap; // the whole tax, or half of it with employees
    Money contributionsReduction;
    // Of the reduction, a sole trader's own fixed and 1 % contributions: taken first, in that order.
    Money ownFixedReduction;
    Money ownOnePercentReduction;
    Money tradeFees;
    Money tradeFeeReduction; // at most the tax left after the contributions
    Money minimumTax;        // "Доходы минус расходы", the year: 1 % of income
    Money due;               // for the whole cumulative period
    Money payable;           // due − due of the period before, when positive
    Money overpaid;          // due of the period before − due, when positive: to be set off
    QDate deadline;          // of the payment, moved to a working day
    QDate noticeDeadline;    // of the notice of the advance; none for the year
};

struct TaxResult {
    std::array<TaxPeriodRow, kTaxPeriods> periods;
    bool minimumTaxApplies = false;
    QDate declarationDeadline;
    // Deadlines fall in the book's year and the next: what the calendar of those years cannot tell.
    QString calendarNotice;
    // One line each, for the screen: income above a limit, a year the program has no rules for.
    QStringList warnings;
};

TaxResult calculateTax(const TaxInput& input);

// The earlier losses a year of "Доходы минус расходы" takes (whole roubles): at most `available` and
// the profit, and no more than lowers what is due. When the minimum tax (1 % of `income`) would be
// due anyway, a loss taken would be spent for nothing; it stays to be carried forward.
Money earlierLossTaken(Money income, Money profit, Money available, int rate);
