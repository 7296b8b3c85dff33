/*
 * Works out the contributions a sole trader may owe for a year from the book's income and
 * expenses, using the rules of that year, and gives names to the contribution kinds. Each proposed
 * amount is paired with its due date, moved by nextWorkingDay.
 */
#include "ContributionProposal.h"

#include <algorithm>

#include "TaxMoney.h"
#include "TaxRules.h"
#include "WorkingDays.h"

QString contributionKindText(ContributionKind kind) {
    switch (kind) {
    case ContributionKind::Fixed:
        return QStringLiteral("фиксированные");
    case ContributionKind::OnePercent:
        return QStringLiteral("1 % свыше 300 000 ₽");
    default:
        return QStringLiteral("за работников");
    }
}

QString contributionKindOf(const QString& code) {
    if (code == contribution::kFixed) return contributionKindText(ContributionKind::Fixed);
    if (code == contribution::kOnePercent) return contributionKindText(ContributionKind::OnePercent);
    if (code == contribution::kEmployees) return contributionKindText(ContributionKind::Employees);
    // A code the register holds but this list does not know is shown as it stands.
    return code;
}

std::optional<ContributionProposal> proposeContributions(int year, TaxObject object, Money income,
                                                         Money expenses) {
    const YearRules* rules = rulesForYear(year);
    // A year without rules yields no proposal at all, rather than one with zero amounts.
    if (!rules) return std::nullopt;
    ContributionProposal p;
    // Under "Доходы минус расходы" the contributions' income is the income less the expenses.
    p.income = object == TaxObject::IncomeLessExpenses ? income - expenses : income;
    // Income at or below the threshold, or a loss, gives zero and not a negative base.
    p.overThreshold = std::max(p.income - kOnePercentThreshold, Money());
    p.fixed = {rules->fixedContributions, nextWorkingDay(rules->deadlines->fixedContributions.in(year))};
    // The rate 100 is in hundredths of a percent, that is 1 %. With the threshold at 300 000, an
    // income of 500 000 leaves 200 000 and gives 2 000, unless the year's cap is lower.
    p.onePercent = {std::min(percentOf(p.overThreshold, 100, kKopeck), rules->onePercentCap),
                    nextWorkingDay(rules->deadlines->onePercentContributions.in(year))};
    return p;
}
