#pragma once

#include <optional>

#include <QDate>
#include <QString>

#include "Money.h"
#include "TaxFigures.h"
#include "TaxSettings.h"

enum class ContributionKind { Fixed, OnePercent, Employees };
// "фиксированные", "1 % свыше 300 000 ₽", "за работников".
QString contributionKindText(ContributionKind kind);
// The text of a kind as the register stores it (a contribution:: code); an unknown code as it is.
QString contributionKindOf(const QString& code);

struct ContributionDue {
    Money amount;
    QDate due; // moved to a working day
};

// A sole trader's own contributions for a year, as the "Рассчитать" helper proposes them.
struct ContributionProposal {
    Money income;        // income, less the expenses under "Доходы минус расходы"
    Money overThreshold; // the part above 300 000 ₽
    ContributionDue fixed;
    ContributionDue onePercent; // 1 % of the part above, in kopecks, at most the year's cap
};

// Nothing for a year the rules table does not hold.
std::optional<ContributionProposal> proposeContributions(int year, TaxObject object, Money income,
                                                         Money expenses);
