#include <gtest/gtest.h>

#include "Printing.h"
#include "WorkingDays.h"

TEST(WorkingDays, DeadlineMovesToTheNextWorkingDay) {
    const struct {
        QDate date, expected;
    } cases[] = {
        {QDate(2026, 4, 28), QDate(2026, 4, 28)}, // Tuesday
        {QDate(2024, 7, 28), QDate(2024, 7, 29)}, // Sunday → Monday
        {QDate(2026, 4, 25), QDate(2026, 4, 27)}, // Saturday → Monday
        {QDate(2025, 11, 4), QDate(2025, 11, 5)}, // Tuesday, a holiday → Wednesday
        {QDate(2025, 6, 12), QDate(2025, 6, 13)}, // Thursday, a holiday → Friday
        {QDate(2026, 1, 1), QDate(2026, 1, 9)},   // Thursday: through the January holidays to Friday 9th
        {QDate(2025, 3, 8), QDate(2025, 3, 10)},  // a holiday on a Saturday, then Sunday → Monday
        {QDate(2026, 5, 9), QDate(2026, 5, 11)},  // the same in May
        {QDate(2026, 1, 7), QDate(2026, 1, 9)},   // 7 January is one of the January holidays
    };
    for (const auto& c : cases)
        EXPECT_EQ(nextWorkingDay(c.date), c.expected) << c.date.toString(Qt::ISODate).toStdString();
}
