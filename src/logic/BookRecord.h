#pragma once

#include <array>

#include <QDate>
#include <QString>

#include "RecordStatements.h"

class TDM;

// The year a new book proposes: today's, within the range the card allows.
int newBookYear(const QDate& today);
// The years of the loss lines 020 .. 110: the year before `year`, then one earlier per line.
std::array<int, 10> lossYears(int year);
// "01.01." followed by the year.
QString firstDayOf(int year);

// Reads one book; throws DbError.
BookRecord loadBook(TDM& dm, int id);

// Writes the book. When it is to be the active book, first every book loses the mark; a failure
// of that step is reported ("clear default") and the save goes on. Both steps form one
// transaction, so a refused write leaves the marks as they were. Throws when the write itself
// fails. False, after the message, when the connection is closed.
bool saveBook(TDM& dm, int id, const BookRecord& b);
