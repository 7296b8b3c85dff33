/*
 * Converts between doubles, whole roubles, typed text and a 64-bit count of ten-thousandths. Text
 * goes through parse() to fromDouble(), which rounds and checks the range, so a malformed text
 * gives false while a number too large throws. The two printers differ: one goes through a double,
 * the other works on the integer count and loses no digit.
 */
#include "Money.h"

#include <cmath>

MoneyOverflow::MoneyOverflow()
    : AppError(QStringLiteral("Сумма слишком велика: итог не может быть вычислен точно. Проверьте суммы "
                              "записей (не более 999 999 999,99 каждая).")) {}

Money Money::fromDouble(double value) {
    const double units = std::round(value * 10000.0);
    // 2^63 is exactly representable; every double below it in magnitude converts without overflow.
    constexpr double kLimit = 9223372036854775808.0;
    // Written as a negated test so that NaN, for which both comparisons are false, is refused too.
    if (!(units > -kLimit && units < kLimit)) throw MoneyOverflow();
    return Money(qint64(units));
}

Money Money::fromRoubles(qint64 roubles) {
    qint64 units;
    if (__builtin_mul_overflow(roubles, qint64(10000), &units)) throw MoneyOverflow();
    return Money(units);
}

bool Money::parse(const QString& text, Money* out) {
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok || !std::isfinite(d)) return false;
    *out = fromDouble(d);
    return true;
}

QString Money::toCurrencyString(const QLocale& locale) const {
    return locale.toCurrencyString(toDouble());
}

QString Money::toPlainString(const QLocale& locale) const {
    // Negated as unsigned, because the magnitude of the lowest qint64 does not fit a qint64.
    const quint64 a = units_ < 0 ? 0 - quint64(units_) : quint64(units_);
    QString s = QString::number(a / 10000);
    const quint64 frac = a % 10000;
    if (frac) {
        // Padding to four digits keeps the place value: 10050 units give 1 and "0050", then "005",
        // so "1.005".
        QString f = QStringLiteral("%1").arg(qulonglong(frac), 4, 10, QLatin1Char('0'));
        while (f.endsWith(QLatin1Char('0')))
            f.chop(1);
        s += locale.decimalPoint() + f;
    }
    return units_ < 0 ? QStringLiteral("-") + s : s;
}
