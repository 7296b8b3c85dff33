/*
 * Runs a table of incomes and expenses through proposeContributions for 2025 and compares the
 * fixed and the one-percent contribution with their due dates, then tries a year that has no
 * proposal.
 */
#include <gtest/gtest.h>

#include "ContributionProposal.h"
#include "Printing.h"
#include "TaxMoney.h"

TEST(ContributionProposal, OnePercentAboveThresholdCappedInKopecks) {
    const struct {
        const char* name;
        TaxObject object;
        Money income, expenses;
        Money onePercent;
    } cases[] = {
        // (40 000 000 − 300 000) × 1 % = 397 000, above the 2025 cap of 300 888.
        {"capped", TaxObject::Income, roubles(40000000), roubles(39000000), roubles(300888)},
        // 123,45 × 1 % = 1,2345 → 1,23; 123,50 × 1 % = 1,235 → 1,24.
        {"kopecks down", TaxObject::Income, Money::fromUnits(3001234500), {}, Money::fromUnits(12300)},
        {"kopecks up", TaxObject::Income, Money::fromUnits(3001235000), {}, Money::fromUnits(12400)},
        // Under "Доходы минус расходы": 1 000 000 − 600 000 = 400 000; (400 000 − 300 000) × 1 % = 1 000.
        {"income less expenses", TaxObject::IncomeLessExpenses, roubles(1000000), roubles(600000),
         roubles(1000)},
        {"below the threshold", TaxObject::Income, roubles(250000), {}, {}},
        {"loss", TaxObject::IncomeLessExpenses, roubles(250000), roubles(400000), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto p = proposeContributions(2025, c.object, c.income, c.expenses);
        // The result is empty for a year without a proposal, so it is tested before being read.
        ASSERT_TRUE(p);
        // Expenses count only under IncomeLessExpenses: in the "capped" case subtracting them
        // would leave 7 000 instead of the cap.
        EXPECT_EQ(p->onePercent.amount, c.onePercent);
        // The fixed part is the same in every case, even with a loss.
        EXPECT_EQ(p->fixed.amount, roubles(53658));
        // 28 December 2025 is a Sunday; 1 July 2026 a Wednesday.
        EXPECT_EQ(p->fixed.due, QDate(2025, 12, 29));
        EXPECT_EQ(p->onePercent.due, QDate(2026, 7, 1));
    }
    EXPECT_FALSE(proposeContributions(2022, TaxObject::Income, roubles(1000000), {}));
}
