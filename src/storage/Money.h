#pragma once

#include <QLocale>
#include <QString>
#include <QtGlobal>

#include "DbError.h"

// A sum or amount that a signed 64-bit count of ten-thousandths cannot hold. A total that wrapped
// round would print as a plausible but wrong figure, so arithmetic stops with this instead.
class MoneyOverflow : public AppError {
public:
    MoneyOverflow();
};

// An amount of money as a signed count of ten-thousandths, so that sums are exact. Sums, differences
// and conversions that leave the range throw MoneyOverflow rather than wrap.
class Money {
public:
    constexpr Money() = default;
    static constexpr Money fromUnits(qint64 units) { return Money(units); }
    // Throws MoneyOverflow for values outside the range (and for infinities and NaN).
    static Money fromDouble(double value);
    // Whole roubles; throws MoneyOverflow when they do not fit.
    static Money fromRoubles(qint64 roubles);
    // Reads "1500", "200.5" or "200,5"; false when the text is not a number. A number out of range
    // throws MoneyOverflow.
    static bool parse(const QString& text, Money* out);

    constexpr qint64 units() const { return units_; }
    double toDouble() const { return double(units_) / 10000.0; }

    // Digit grouping, the locale's currency decimals and symbol: totals of the register views.
    QString toCurrencyString(const QLocale& locale = QLocale()) const;
    // The shortest decimal text with the locale's separator and no grouping: grid cells.
    QString toPlainString(const QLocale& locale = QLocale()) const;

    Money& operator+=(Money o) {
        qint64 sum;
        if (__builtin_add_overflow(units_, o.units_, &sum)) throw MoneyOverflow();
        units_ = sum;
        return *this;
    }
    Money& operator-=(Money o) {
        qint64 difference;
        if (__builtin_sub_overflow(units_, o.units_, &difference)) throw MoneyOverflow();
        units_ = difference;
        return *this;
    }
    friend Money operator+(Money a, Money b) { return a += b; }
    friend Money operator-(Money a, Money b) { return a -= b; }
    friend Money operator*(Money a, qint64 n) {
        qint64 product;
        if (__builtin_mul_overflow(a.units_, n, &product)) throw MoneyOverflow();
        return Money(product);
    }
    friend constexpr bool operator==(Money a, Money b) { return a.units_ == b.units_; }
    friend constexpr auto operator<=>(Money a, Money b) { return a.units_ <=> b.units_; }

private:
    constexpr explicit Money(qint64 u) : units_(u) {}
    qint64 units_ = 0;
};
