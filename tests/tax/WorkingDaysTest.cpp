#include <gtest/gtest.h>

#include "Printing.h"
#include "TaxCalculation.h"
#include "TaxRules.h"
#include "WorkingDays.h"

TEST(WorkingDays, DeadlineMovesToTheNextWorkingDay) {
    const struct {
        QDate date, expected;
    } cases[] = {
        {QDate(2026, 4, 28), QDate(2026, 4, 28)}, // Tuesday
        {QDate(2024, 7, 28), QDate(2024, 7, 29)}, // Sunday → Monday
        {QDate(2026, 4, 25), QDate(2026, 4, 27)}, // Saturday → Monday
        {QDate(2025, 11, 4), QDate(2025, 11, 5)}, // Tuesday, a holiday → Wednesday
        {QDate(2026, 1, 1), QDate(2026, 1, 12)},  // January holidays, then 9 January moved from the 3rd
        {QDate(2026, 1, 7), QDate(2026, 1, 12)},  // 7 January is one of the January holidays
        {QDate(2026, 5, 9), QDate(2026, 5, 12)},  // 9 May on a Saturday: Monday the 11th is off
        {QDate(2026, 3, 8), QDate(2026, 3, 10)},  // 8 March on a Sunday: Monday the 9th is off
        // 2024: 27 April a working Saturday; 29 and 30 April days off by transfer, 1 May a holiday.
        {QDate(2024, 4, 28), QDate(2024, 5, 2)},
        {QDate(2024, 4, 27), QDate(2024, 4, 27)},
        {QDate(2024, 5, 10), QDate(2024, 5, 13)},   // off, moved from 6 January
        {QDate(2024, 12, 28), QDate(2024, 12, 28)}, // a working Saturday
        {QDate(2024, 12, 30), QDate(2025, 1, 9)},   // 30, 31 December off, then the January holidays
        {QDate(2024, 11, 2), QDate(2024, 11, 2)},   // a working Saturday
        // 2025: 2 and 8 May, 13 June, 3 November off by transfer; 1 November a working Saturday;
        // 8 March on a Saturday is moved by the decree, not to Monday the 10th.
        {QDate(2025, 5, 1), QDate(2025, 5, 5)},
        {QDate(2025, 5, 8), QDate(2025, 5, 12)},
        {QDate(2025, 6, 12), QDate(2025, 6, 16)},
        {QDate(2025, 11, 1), QDate(2025, 11, 1)},
        {QDate(2025, 11, 3), QDate(2025, 11, 5)},
        {QDate(2025, 3, 8), QDate(2025, 3, 10)},
        {QDate(2025, 2, 23), QDate(2025, 2, 24)},
        // 2023: 24 February and 8 May off by transfer, 6 November for 4 November on a Saturday.
        {QDate(2023, 2, 23), QDate(2023, 2, 27)},
        {QDate(2023, 5, 8), QDate(2023, 5, 10)},
        {QDate(2023, 11, 4), QDate(2023, 11, 7)},
        // 2027 has no decree known: Saturdays, Sundays and the fixed holidays only.
        {QDate(2027, 5, 1), QDate(2027, 5, 3)},
        {QDate(2027, 1, 9), QDate(2027, 1, 11)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nextWorkingDay(c.date), c.expected) << c.date.toString(Qt::ISODate).toStdString();
}

// The calculation takes its deadlines from the same calendar, and says when a year of them is not
// known to it.
TEST(WorkingDays, TaxDeadlinesFollowTheDecrees) {
    TaxInput in;
    in.settings = defaultTaxSettings(2024);
    in.year = 2024;
    TaxResult r = calculateTax(in);
    EXPECT_EQ(r.periods[kFirstQuarter].deadline, QDate(2024, 5, 2));
    EXPECT_EQ(r.periods[kFirstQuarter].noticeDeadline, QDate(2024, 4, 25));
    EXPECT_EQ(r.periods[kHalfYear].deadline, QDate(2024, 7, 29));
    EXPECT_EQ(r.periods[kYear].deadline, QDate(2025, 4, 28));
    EXPECT_EQ(r.calendarNotice, QString());

    in.year = 2025;
    r = calculateTax(in);
    EXPECT_EQ(r.periods[kFirstQuarter].deadline, QDate(2025, 4, 28));
    EXPECT_EQ(r.periods[kNineMonths].deadline, QDate(2025, 10, 28));
    EXPECT_EQ(r.declarationDeadline, QDate(2026, 4, 27)); // 25 April 2026 is a Saturday
    EXPECT_EQ(r.calendarNotice, QString());

    in.year = 2026;
    r = calculateTax(in);
    EXPECT_TRUE(r.calendarNotice.contains(QStringLiteral("в 2027 году")));
    EXPECT_FALSE(r.calendarNotice.contains(QStringLiteral("2026")));
    in.year = 2027;
    EXPECT_TRUE(calculateTax(in).calendarNotice.contains(QStringLiteral("в 2027, 2028 годах")));
}
