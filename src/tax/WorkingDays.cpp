#include "WorkingDays.h"

#include <algorithm>
#include <array>

namespace {

struct MonthDay {
    int month;
    int day;
};

constexpr std::array<MonthDay, 14> kFixedHolidays{{{1, 1},
                                                   {1, 2},
                                                   {1, 3},
                                                   {1, 4},
                                                   {1, 5},
                                                   {1, 6},
                                                   {1, 7},
                                                   {1, 8},
                                                   {2, 23},
                                                   {3, 8},
                                                   {5, 1},
                                                   {5, 9},
                                                   {6, 12},
                                                   {11, 4}}};

} // namespace

bool isFixedHoliday(const QDate& date) {
    return std::any_of(kFixedHolidays.begin(), kFixedHolidays.end(),
                       [&date](MonthDay h) { return h.month == date.month() && h.day == date.day(); });
}

bool isWorkingDay(const QDate& date) {
    return date.dayOfWeek() < Qt::Saturday && !isFixedHoliday(date);
}

QDate nextWorkingDay(const QDate& date) {
    QDate d = date;
    while (d.isValid() && !isWorkingDay(d))
        d = d.addDays(1);
    return d;
}

QString dayOffTransfersNotice() {
    return QStringLiteral(
        "Сроки перенесены только с суббот, воскресений и нерабочих праздничных дней "
        "Трудового кодекса; переносы выходных дней, которые устанавливает Правительство РФ, "
        "программе не известны.");
}
