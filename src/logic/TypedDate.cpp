/*
 * Turns typed or pasted text into a calendar date, and words the question asked about a date
 * outside the book's year. The parser cuts the text at separators: a single run of digits is read
 * by its length, two or three parts by their position. Both ways end in QDate's own check, so
 * numbers that pass the digit tests can still be refused as a date. Nothing here keeps state; the
 * shown date only fills in what the text leaves out.
 */
#include "TypedDate.h"

#include <QStringList>

namespace {

bool isDateSeparator(QChar c) {
    return c == u'.' || c == u',' || c == u'/' || c == u'-' || c == u' ';
}

bool asciiDigits(const QString& part) {
    for (QChar c : part)
        if (c < u'0' || c > u'9') return false;
    return !part.isEmpty();
}

std::optional<int> number(const QString& part) {
    // The limit of four digits comes first, so toInt() cannot overflow.
    if (part.size() > 4 || !asciiDigits(part)) return std::nullopt;
    return part.toInt();
}

std::optional<int> fullYear(const QString& part) {
    const auto y = number(part);
    if (!y) return std::nullopt;
    // "26" gives 2026 and "6" gives 2006; three digits fit neither form and are refused below.
    if (part.size() <= 2) return 2000 + *y;
    if (part.size() == 4) return *y;
    return std::nullopt;
}

std::optional<QDate> made(int y, int m, int d) {
    const QDate date(y, m, d);
    if (!date.isValid()) return std::nullopt;
    return date;
}

// Digits alone: a day, then day and month, then the year of two or four digits.
std::optional<QDate> fromDigits(const QString& t, const QDate& shown) {
    switch (t.size()) {
    case 1:
    case 2:
        return made(shown.year(), shown.month(), t.toInt());
    case 4:
        return made(shown.year(), t.mid(2, 2).toInt(), t.left(2).toInt());
    case 6:
    case 8:
        // The dereference holds because the caller passes digits only, and lengths 6 and 8 leave
        // two or four of them for the year.
        return made(*fullYear(t.mid(4)), t.mid(2, 2).toInt(), t.left(2).toInt());
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<QDate> parseTypedDate(const QString& text, const QDate& shown) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    QStringList parts;
    QString part;
    for (QChar c : t) {
        if (isDateSeparator(c)) {
            // Two separators in a row leave an empty part here, which number() later refuses:
            // "5..6" is no date.
            parts.append(part);
            part.clear();
        } else {
            part.append(c);
        }
    }
    // A separator typed after the last part ("5.6.") closes it and asks for nothing more.
    if (!part.isEmpty()) parts.append(part);
    if (parts.size() == 1) return asciiDigits(parts[0]) ? fromDigits(parts[0], shown) : std::nullopt;
    if (parts.size() > 3) return std::nullopt;
    std::optional<int> n[3];
    for (int i = 0; i < int(parts.size()); ++i)
        if (!(n[i] = number(parts[i]))) return std::nullopt;
    // The order of a pasted ISO date: year, month, day.
    if (parts.size() == 3 && parts[0].size() == 4) return made(*n[0], *n[1], *n[2]);
    // Four digits first are a year only in a full ISO date, so "2026-06" stops here.
    if (parts[0].size() > 2 || parts[1].size() > 2) return std::nullopt;
    int year = shown.year();
    if (parts.size() == 3) {
        const auto y = fullYear(parts[2]);
        if (!y) return std::nullopt;
        year = *y;
    }
    return made(year, *n[1], *n[0]);
}

QString otherYearQuestion(const QDate& date, int bookYear) {
    if (bookYear <= 0 || !date.isValid() || date.year() == bookYear) return {};
    return QStringLiteral("Дата %1 не из %2 года — года книги.\r\nСохранить с этой датой?")
        .arg(date.toString(QStringLiteral("dd.MM.yyyy")))
        .arg(bookYear);
}
