#pragma once

#include <QDate>
#include <QString>

// Date, period and text helpers shared by the whole program. No state, no database, no messages.

// The value that stands for an unreadable date: 30 December 1899.
QDate zeroDate();

QString encodeBase64(const QString& text);
int iif(bool flag, int a, int b);
bool iif(bool flag, bool a, bool b);

// Selector 1 year, 2 month, 3 day, 4 quarter; 0 for any other selector.
int getDatePart(int selector, const QDate& date);

// Reads `text` by a format of D, M, Y fields (either case) and literal characters; blanks before a
// field are skipped and the whole text must be consumed. The zero date when it does not match.
QDate strToDateFmt(const QString& format, const QString& text);
QDate isoToDate(const QString& text);
QString isoToDisplayDate(const QString& text);
QString dateToIso(const QDate& date);
QString dateInWords(const QString& text);

// The version of the running program: the project version the build was configured with ("1.3").
QString getAppVersion();
