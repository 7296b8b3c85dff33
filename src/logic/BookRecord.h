#pragma once

#include <array>

#include <QDate>
#include <QString>

#include "Money.h"

class TDM;

// One row of S_YEAR as the book card edits it. Dates are "dd.MM.yyyy" texts or empty.
struct BookRecord {
    QString name = QStringLiteral("КУДИР УСН");
    int year = 2020;
    QString date;
    Money r1s030;
    // Section III, lines 020 to 110: the year and the loss of each line.
    std::array<int, 10> g{};
    std::array<Money, 10> s{};
    QString subrf;
    QString okato;
    QString dateS;
    QString dateE;
    Money opb;
    bool deflt = true;
    QString patent;
};

// The line numbers of section III: 20, 30, ... 110.
constexpr int bookLine(int i) {
    return 20 + 10 * i;
}

// The year a new book proposes: today's, within the range the card allows.
int newBookYear(const QDate& today);
// The years of the loss lines 020 .. 110: the year before `year`, then one earlier per line.
std::array<int, 10> lossYears(int year);
// "01.01." followed by the year.
QString firstDayOf(int year);

// Reads one book; throws DbError.
BookRecord loadBook(TDM& dm, int id);

// The insert (id < 1) or update statement with its named parameters.
QString bookSaveSql(int id);

// Writes the book. When it is to be the active book, first every book loses the mark; a failure
// of that step is reported ("clear default") and the save goes on. Both steps form one
// transaction, so a refused write leaves the marks as they were. Throws when the write itself
// fails. False, after the message, when the connection is closed.
bool saveBook(TDM& dm, int id, const BookRecord& b);
