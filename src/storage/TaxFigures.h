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
};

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
