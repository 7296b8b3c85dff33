#include "TaxRules.h"

#include <algorithm>

namespace {

// Since 2023 everything is paid as the single tax payment.
constexpr TaxDeadlines kSingleTaxPayment{
    .advances = {{{28, 4}, {28, 7}, {28, 10}}},
    .notices = {{{25, 4}, {25, 7}, {25, 10}}},
    .yearTaxSoleTrader = {28, 4, 1},
    .yearTaxCompany = {28, 3, 1},
    .declarationSoleTrader = {25, 4, 1},
    .declarationCompany = {25, 3, 1},
    .fixedContributions = {28, 12},
    .onePercentContributions = {1, 7, 1},
};

// One line per year: rates, fixed contributions, the cap of the 1 % contributions, the income
// limits of the VAT exemption and of the simplified system, the deadlines.
constexpr std::array kYears{
    YearRules{2023, 600, 1500, roubles(45842), roubles(257061), {}, {}, &kSingleTaxPayment},
    YearRules{2024, 600, 1500, roubles(49500), roubles(277571), {}, {}, &kSingleTaxPayment},
    YearRules{2025, 600, 1500, roubles(53658), roubles(300888), roubles(60000000), {}, &kSingleTaxPayment},
    YearRules{2026, 600, 1500, roubles(57390), roubles(321818), roubles(20000000), {}, &kSingleTaxPayment},
    YearRules{2027, 600, 1500, roubles(61154), roubles(342923), {}, {}, &kSingleTaxPayment},
};

} // namespace

const YearRules* rulesForYear(int year) {
    const auto it =
        std::find_if(kYears.begin(), kYears.end(), [year](const YearRules& r) { return r.year == year; });
    return it == kYears.end() ? nullptr : &*it;
}

int standardRate(int year, TaxObject object) {
    const YearRules* r = rulesForYear(std::clamp(year, kYears.front().year, kYears.back().year));
    return object == TaxObject::Income ? r->incomeRate : r->incomeLessExpensesRate;
}

TaxSettings defaultTaxSettings(int year) {
    TaxSettings s;
    s.rate = standardRate(year, s.object);
    return s;
}
