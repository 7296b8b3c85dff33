#pragma once

#include <array>
#include <vector>

#include <QDate>
#include <QString>

#include "Money.h"

// The kinds of a contribution payment as the contributions register keeps them in OPS.TYPE.
namespace contribution {
inline const QString kFixed = QStringLiteral("Ф");      // the sole trader's fixed amount
inline const QString kOnePercent = QStringLiteral("П"); // 1 % of the income above 300 000 ₽
inline const QString kEmployees = QStringLiteral("Р");  // for the employees
} // namespace contribution

// One payment of the contributions register that counts towards the tax base.
struct ContributionPayment {
    QDate date;
    int forYear = 0; // 0 when the register row names no year
    QString kind;    // one of the contribution:: codes, or what the row holds
    Money amount;
    QString document; // the payment document's number
};

// The part of an asset's cost for the year that the half-year `half` (1 or 2) of the agricultural
// tax takes: the year's quarter shares (`sumKva` times the quarters of use) in equal parts over the
// half-years of use from commissioning, the first half to the kopeck down, the second the rest.
Money halfYearShare(qint64 kv, qint64 kva, Money sumKva, int half);
// The half-years of use of an asset within the quarters first..last (0, 1 or 2).
int halfYearsOfUse(qint64 kv, qint64 kva, int firstQuarter, int lastQuarter);

// The figures of the active book that its tax is calculated from, as the book prints them: records
// that count towards the tax base, by the quarter they are booked in (index 0 is the first).
struct TaxBookFigures {
    int yearId = 0;
    int year = 0;
    bool company = false;
    std::array<Money, 4> income{};
    // Expense records and the assets' quarter shares, spread as section I spreads them.
    std::array<Money, 4> expenses{};
    std::array<Money, 4> tradeFees{};
    std::vector<ContributionPayment> contributions;
    Money line030;       // the note to section I
    Money earlierLosses; // section III, lines 020 to 110
};
