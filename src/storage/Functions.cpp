/*
 * Turns dates between text and QDate, with a few small text and choice helpers beside them.
 * Parsing runs through strToDateFmt, which reports failure by returning zeroDate() rather than an
 * invalid QDate. The functions built on it therefore format a real day even for bad input, so
 * callers must recognise 30.12.1899 themselves.
 */
#include "Functions.h"

#include <QByteArray>

QDate zeroDate() {
    return QDate(1899, 12, 30);
}

QString encodeBase64(const QString& text) {
    return QString::fromLatin1(text.toUtf8().toBase64());
}

// Both values are evaluated before the call, unlike with the ?: operator.
int iif(bool flag, int a, int b) {
    return flag ? a : b;
}
bool iif(bool flag, bool a, bool b) {
    return flag ? a : b;
}

int getDatePart(int selector, const QDate& date) {
    switch (selector) {
    case 1:
        return date.year();
    case 2:
        return date.month();
    case 3:
        return date.day();
    case 4:
        // Integer division groups the months by three: May gives (5 - 1) / 3 + 1 = 2.
        return (date.month() - 1) / 3 + 1;
    default:
        return 0;
    }
}

QDate strToDateFmt(const QString& format, const QString& text) {
    int day = -1, month = -1, year = -1;
    qsizetype t = 0;
    const qsizetype n = text.size();
    for (qsizetype f = 0; f < format.size();) {
        const QChar fc = format.at(f).toUpper();
        if (fc == QLatin1Char('D') || fc == QLatin1Char('M') || fc == QLatin1Char('Y')) {
            qsizetype width = 0;
            while (f < format.size() && format.at(f).toUpper() == fc)
                ++f, ++width;
            while (t < n && text.at(t) == QLatin1Char(' '))
                ++t;
            // A field takes its digits up to the next non-digit; a four-letter year up to four.
            const qsizetype maxDigits = fc == QLatin1Char('Y') ? 4 : 2;
            qsizetype start = t;
            // isDigit() also accepts digits of other scripts, so the code limit keeps the field to
            // ASCII.
            while (t < n && t - start < maxDigits && text.at(t).isDigit() && text.at(t).unicode() < 128)
                ++t;
            if (t == start) return zeroDate();
            const int value = text.mid(start, t - start).toInt();
            if (fc == QLatin1Char('D'))
                day = value;
            else if (fc == QLatin1Char('M'))
                month = value;
            else
                year = (t - start <= 2 && width <= 2) ? 2000 + value : value;
        } else {
            if (t >= n || text.at(t) != format.at(f)) return zeroDate();
            ++t;
            ++f;
        }
    }
    // Trailing text, even a blank, fails here, as does a format lacking a day, month or year
    // field.
    if (t != n || day < 0 || month < 0 || year < 0) return zeroDate();
    const QDate d(year, month, day);
    return d.isValid() ? d : zeroDate();
}

QDate isoToDate(const QString& text) {
    return strToDateFmt(QStringLiteral("YYYY-MM-DD"), text);
}

QString isoToDisplayDate(const QString& text) {
    return isoToDate(text).toString(QStringLiteral("dd.MM.yyyy"));
}

QString dateToIso(const QDate& date) {
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QString dateInWords(const QString& text) {
    static const char16_t* months[] = {u"января", u"февраля", u"марта",    u"апреля",  u"мая",    u"июня",
                                       u"июля",   u"августа", u"сентября", u"октября", u"ноября", u"декабря"};
    const QDate d = strToDateFmt(QStringLiteral("DD.MM.YYYY"), text);
    // The month index stays within 0 to 11 because even unreadable text yields a valid date.
    return QStringLiteral("%1 %2 %3")
        .arg(d.day())
        .arg(QString::fromUtf16(months[d.month() - 1]))
        .arg(d.year());
}

QString getAppVersion() {
    return QStringLiteral(BUKHTON_VERSION);
}
