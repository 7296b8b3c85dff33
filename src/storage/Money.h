#pragma once

#include <QLocale>
#include <QString>
#include <QtGlobal>

// An amount of money as a signed count of ten-thousandths, so that sums are exact.
class Money {
public:
    constexpr Money() = default;
    static constexpr Money fromUnits(qint64 units) { return Money(units); }
    static Money fromDouble(double value);
    // Reads "1500", "200.5" or "200,5"; false when the text is not a number.
    static bool parse(const QString& text, Money* out);

    constexpr qint64 units() const { return units_; }
    double toDouble() const { return double(units_) / 10000.0; }

    // Digit grouping, the locale's currency decimals and symbol: totals of the register views.
    QString toCurrencyString(const QLocale& locale = QLocale()) const;
    // The shortest decimal text with the locale's separator and no grouping: grid cells.
    QString toPlainString(const QLocale& locale = QLocale()) const;

    Money& operator+=(Money o) {
        units_ += o.units_;
        return *this;
    }
    Money& operator-=(Money o) {
        units_ -= o.units_;
        return *this;
    }
    friend Money operator+(Money a, Money b) { return Money(a.units_ + b.units_); }
    friend Money operator-(Money a, Money b) { return Money(a.units_ - b.units_); }
    friend Money operator*(Money a, qint64 n) { return Money(a.units_ * n); }
    friend constexpr bool operator==(Money a, Money b) { return a.units_ == b.units_; }
    friend constexpr auto operator<=>(Money a, Money b) { return a.units_ <=> b.units_; }

private:
    constexpr explicit Money(qint64 u) : units_(u) {}
    qint64 units_ = 0;
};
