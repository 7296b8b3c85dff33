#include "TaxMoney.h"

namespace {

// numerator / denominator to the nearest whole, half away from zero; the denominator is positive.
qint64 dividedRounded(__int128 numerator, __int128 denominator) {
    const __int128 half = denominator / 2;
    return qint64(numerator >= 0 ? (numerator + half) / denominator : -((-numerator + half) / denominator));
}

} // namespace

Money roundedTo(Money amount, Money step) {
    return Money::fromUnits(dividedRounded(amount.units(), step.units()) * step.units());
}

Money percentOf(Money amount, int percent, Money step) {
    // Hundredths of a percent: the share is units × percent / 10000.
    const __int128 numerator = __int128(amount.units()) * percent;
    return Money::fromUnits(dividedRounded(numerator, __int128(step.units()) * 10000) * step.units());
}

Money halfInRoublesDown(Money amount) {
    const qint64 twoRoubles = 2 * kRouble.units();
    return Money::fromUnits(amount.units() / twoRoubles * kRouble.units());
}
