#pragma once

#include <QDate>
#include <QString>

// The Labour Code's fixed public holidays: 1–8 January, 23 February, 8 March, 1 and 9 May,
// 12 June, 4 November.
bool isFixedHoliday(const QDate& date);
bool isWorkingDay(const QDate& date);
// A deadline that falls on a Saturday, a Sunday or a fixed holiday moves to the next working day.
QDate nextWorkingDay(const QDate& date);
// For the screen beside the deadlines: which days the program cannot know.
QString dayOffTransfersNotice();
