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

enum class Day { Off, Working };

// A weekday that is a day off, or a Saturday that is a working day, in a year whose decree is known.
struct CalendarDay {
    int year, month, day;
    Day status;
    const char* basis;
};

// The government's decrees on the days off, with the Labour Code's own moves of a holiday off a
// weekend (part 2 of its article 112) where the decree keeps them. Every weekday that is not a
// working day beside the fixed holidays, and every Saturday that is, is listed; nothing else moves.
// Of these only 2024 rests on the decree's own text; 2023, 2025 and 2026 on published summaries of
// their decrees (README, "Facts not verified").
constexpr std::array kCalendar{
    // 2023, decree of 29.08.2022 No. 1505
    CalendarDay{2023, 2, 24, Day::Off, "перенос с 01.01"},
    CalendarDay{2023, 5, 8, Day::Off, "перенос с 08.01"},
    CalendarDay{2023, 11, 6, Day::Off, "4 ноября в субботу"},
    // 2024, decree of 10.08.2023 No. 1314
    CalendarDay{2024, 4, 27, Day::Working, "перенос на 29.04"},
    CalendarDay{2024, 4, 29, Day::Off, "перенос с 27.04"},
    CalendarDay{2024, 4, 30, Day::Off, "перенос с 02.11"},
    CalendarDay{2024, 5, 10, Day::Off, "перенос с 06.01"},
    CalendarDay{2024, 11, 2, Day::Working, "перенос на 30.04"},
    CalendarDay{2024, 12, 28, Day::Working, "перенос на 30.12"},
    CalendarDay{2024, 12, 30, Day::Off, "перенос с 28.12"},
    CalendarDay{2024, 12, 31, Day::Off, "перенос с 07.01"},
    // 2025, decree of 04.10.2024 No. 1335: 23 February and 8 March on weekends move by the decree
    // (to 8 May and 13 June), not to the Mondays after them
    CalendarDay{2025, 5, 2, Day::Off, "перенос с 04.01"},
    CalendarDay{2025, 5, 8, Day::Off, "перенос с 23.02"},
    CalendarDay{2025, 6, 13, Day::Off, "перенос с 08.03"},
    CalendarDay{2025, 11, 1, Day::Working, "перенос на 03.11"},
    CalendarDay{2025, 11, 3, Day::Off, "перенос с 01.11"},
    CalendarDay{2025, 12, 31, Day::Off, "перенос с 05.01"},
    // 2026, decree of 24.09.2025 No. 1466
    CalendarDay{2026, 1, 9, Day::Off, "перенос с 03.01"},
    CalendarDay{2026, 3, 9, Day::Off, "8 марта в воскресенье"},
    CalendarDay{2026, 5, 11, Day::Off, "9 мая в субботу"},
    CalendarDay{2026, 12, 31, Day::Off, "перенос с 04.01"},
};

constexpr std::array kKnownYears{2023, 2024, 2025, 2026};

const CalendarDay* listed(const QDate& date) {
    const auto it = std::find_if(kCalendar.begin(), kCalendar.end(), [&date](const CalendarDay& d) {
        return d.year == date.year() && d.month == date.month() && d.day == date.day();
    });
    return it == kCalendar.end() ? nullptr : &*it;
}

} // namespace

bool isFixedHoliday(const QDate& date) {
    return std::any_of(kFixedHolidays.begin(), kFixedHolidays.end(),
                       [&date](MonthDay h) { return h.month == date.month() && h.day == date.day(); });
}

bool calendarKnown(int year) {
    return std::find(kKnownYears.begin(), kKnownYears.end(), year) != kKnownYears.end();
}

bool isWorkingDay(const QDate& date) {
    if (const CalendarDay* d = listed(date)) return d->status == Day::Working;
    return date.dayOfWeek() < Qt::Saturday && !isFixedHoliday(date);
}

QDate nextWorkingDay(const QDate& date) {
    QDate d = date;
    while (d.isValid() && !isWorkingDay(d))
        d = d.addDays(1);
    return d;
}

QString dayOffTransfersNotice(int from, int to) {
    QStringList unknown;
    for (int year = from; year <= to; ++year)
        if (!calendarKnown(year)) unknown << QString::number(year);
    if (unknown.isEmpty()) return QString();
    const bool one = unknown.size() == 1;
    return QStringLiteral(
               "Сроки в %1 %2 перенесены только с суббот, воскресений и нерабочих праздничных дней "
               "Трудового кодекса: переносы выходных дней, которые устанавливает Правительство РФ, на "
               "%3 программе не известны.")
        .arg(unknown.join(QStringLiteral(", ")), one ? QStringLiteral("году") : QStringLiteral("годах"),
             one ? QStringLiteral("этот год") : QStringLiteral("эти годы"));
}
