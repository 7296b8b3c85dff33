#pragma once

#include <array>
#include <optional>

#include <QDate>

#include "Money.h"
#include "TaxMoney.h"
#include "TaxSettings.h"

// A day and month in the year a rule speaks of, or in a later year.
struct DayOfYear {
    int day = 0;
    int month = 0;
    int yearsAfter = 0;
    QDate in(int year) const { return QDate(year + yearsAfter, month, day); }
};

// When a year's tax, its notices, its declaration and the sole trader's own contributions are due,
// before the move off days off.
struct TaxDeadlines {
    std::array<DayOfYear, 3> advances; // I квартал, полугодие, 9 месяцев
    std::array<DayOfYear, 3> notices;  // the notices of those advances
    DayOfYear yearTaxSoleTrader;
    DayOfYear yearTaxCompany;
    DayOfYear declarationSoleTrader;
    DayOfYear declarationCompany;
    DayOfYear fixedContributions;
    DayOfYear onePercentContributions;
};

// The figures of one tax year. A limit the year does not have (or that is not known) is absent.
struct YearRules {
    int year = 0;
    int incomeRate = 0;             // hundredths of a percent, object "Доходы"
    int incomeLessExpensesRate = 0; // object "Доходы минус расходы"
    Money fixedContributions;
    Money onePercentCap;
    std::optional<Money> vatFreeLimit;
    std::optional<Money> simplifiedIncomeLimit;
    const TaxDeadlines* deadlines = nullptr;
};

// Contributions of 1 % are due on the income above this amount.
inline constexpr Money kOnePercentThreshold = roubles(300000);
// The minimum tax of the object "Доходы минус расходы": 1 % of the year's income.
inline constexpr int kMinimumTaxRate = 100;

// Nothing for a year the table does not hold.
const YearRules* rulesForYear(int year);
// The object's rate of the year; of the nearest year in the table for a year outside it.
int standardRate(int year, TaxObject object);
// What a book's tax page shows before its settings are saved.
TaxSettings defaultTaxSettings(int year);
