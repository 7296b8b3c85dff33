#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// The Labour Code's fixed public holidays: 1–8 January, 23 February, 8 March, 1 and 9 May,
// 12 June, 4 November.
bool isFixedHoliday(const QDate& date);
// Whether the working-day calendar of `year` comes from the government's decree on the days off.
bool calendarKnown(int year);
// A working day of the calendar: for a year with a decree known, its days off by transfer and its
// Saturdays made working days count; for another year only Saturdays, Sundays and the fixed holidays
// are days off.
bool isWorkingDay(const QDate& date);
// A deadline that falls on a day off moves to the next working day.
QDate nextWorkingDay(const QDate& date);
// For the screen beside deadlines that fall in the years `from`..`to`: which days the program cannot
// know; empty when the calendar of every one of those years is known.
QString dayOffTransfersNotice(int from, int to);
