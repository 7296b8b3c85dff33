/*
 * Checks two pieces of pure card arithmetic against fixed tables, with no database or dialogs: the
 * in-place spreading of an asset's cost over quarters, and the choice of a default year for a new
 * book.
 */
#include <gtest/gtest.h>

#include <QDate>

#include "AktivCalc.h"
#include "BookRecord.h"
#include "RecordStatements.h"

TEST(AktivCalc, SpreadsTheCostOverTheChosenQuarters) {
    struct Case {
        const char* name;
        AktivValues in;
        double dolKva, sumKva, sumPer, sumPosl;
    };
    // The -1 in both sums can't pass for a result, so a sum the calculation fails to set shows up.
    auto values = [](double stoim, double ostat, int kva, double dolPer, double dolKva, double sumPred,
                     double sumPosl) {
        AktivValues v;
        v.stoim = Money::fromDouble(stoim);
        v.ostat = Money::fromDouble(ostat);
        v.kva = kva;
        v.dolPer = dolPer;
        v.dolKva = dolKva;
        v.sumPred = Money::fromDouble(sumPred);
        v.sumPosl = sumPosl;
        v.sumKva = -1; // always recomputed
        v.sumPer = -1;
        return v;
    };
    // Second half-year, traced: 50 % / 2 = 25 % a quarter, 25 % of 2000 = 500, times 2 = 1000, and
    // 3000 - 1000 - 500 = 1500 is left.
    const Case cases[] = {
        // 100000 - 120000 - 0 is not above 0: [15] keeps what it had.
        {"three quarters", values(120000, 100000, 3, 100, 0, 0, 7), 100.0 / 3, 40000, 120000, 7},
        // Nothing chosen in [9]: [11] stays, [12] comes from it, [13] is 0.
        {"no selection", values(1000, 5000, 0, 100, 25, 100, 7), 25, 250, 0, 4900},
        {"first half-year", values(1000, 1000, 1, 100, 0, 0, 7), 100, 1000, 1000, 7},
        {"second half-year", values(2000, 3000, 2, 50, 0, 500, 7), 25, 500, 1000, 1500},
        // The results are not rounded to the ten-thousandths an amount holds.
        {"a third of the cost", values(100000, 0, 3, 100, 0, 0, 7), 100.0 / 3, 100.0 / 3 * 100000 / 100,
         3 * (100.0 / 3 * 100000 / 100), 7},
    };
    for (const Case& k : cases) {
        AktivValues v = k.in;
        calcAktivSpread(v);
        // The comparison allows only a few units in the last place, so a share cut to 33.3333
        // would fail.
        EXPECT_DOUBLE_EQ(v.dolKva, k.dolKva) << k.name;
        EXPECT_DOUBLE_EQ(v.sumKva, k.sumKva) << k.name;
        EXPECT_DOUBLE_EQ(v.sumPer, k.sumPer) << k.name;
        EXPECT_DOUBLE_EQ(v.sumPosl, k.sumPosl) << k.name;
    }
}

TEST(BookYear, NewBookYearStaysWithinTheCardsRange) {
    struct Case {
        QDate today;
        int year;
    };
    // Years outside 2020 to 2099 are pulled to the nearer end: 2019 gives 2020, 2100 gives 2099.
    const Case cases[] = {
        {QDate(2019, 12, 31), 2020}, {QDate(2020, 1, 1), 2020}, {QDate(2025, 6, 15), 2025},
        {QDate(2099, 12, 31), 2099}, {QDate(2100, 1, 1), 2099},
    };
    for (const Case& c : cases)
        EXPECT_EQ(newBookYear(c.today), c.year) << c.today.toString().toStdString();
    EXPECT_EQ(firstDayOf(2031), "01.01.2031");
}
