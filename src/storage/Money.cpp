#include "Money.h"

#include <cmath>

Money Money::fromDouble(double value) {
    return Money(qint64(std::llround(value * 10000.0)));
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
    const qint64 a = units_ < 0 ? -units_ : units_;
    QString s = QString::number(a / 10000);
    qint64 frac = a % 10000;
    if (frac) {
        QString f = QStringLiteral("%1").arg(frac, 4, 10, QLatin1Char('0'));
        while (f.endsWith(QLatin1Char('0')))
            f.chop(1);
        s += locale.decimalPoint() + f;
    }
    return units_ < 0 ? QStringLiteral("-") + s : s;
}
