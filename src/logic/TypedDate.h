#pragma once

#include <optional>

#include <QDate>
#include <QString>

// A date as people type or paste it: "5.6.2026", "05.06.26", "5/6/2026", "05062026", "2026-06-05".
// The day comes first; a missing month or year is taken from `shown` (the date the box showed
// before), so "7" is the 7th of the shown month and "7.3" the 7th of March of the shown year.
// Two-digit years are of this century. Nothing when the text is no date of the calendar.
std::optional<QDate> parseTypedDate(const QString& text, const QDate& shown);

// The question a card asks before it saves a record dated outside the year of its book; empty
// when the date is of that year (or the year is unknown).
QString otherYearQuestion(const QDate& date, int bookYear);
