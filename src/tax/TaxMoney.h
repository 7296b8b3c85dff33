#pragma once

#include "Money.h"

// Amounts as the tax rules count them: whole roubles on the declaration, kopecks for contributions.

constexpr Money roubles(qint64 whole) {
    return Money::fromUnits(whole * 10000);
}
inline constexpr Money kRouble = roubles(1);
inline constexpr Money kKopeck = Money::fromUnits(100);

// To a multiple of `step`, half away from zero: under 50 kopecks dropped, 50 and more a whole rouble.
Money roundedTo(Money amount, Money step);
// `percent` hundredths of a percent of `amount` (600 is 6 %), rounded to `step` as above.
Money percentOf(Money amount, int percent, Money step);
// Half of `amount` in whole roubles, rounded down: a reduction limited to half the tax must not
// exceed the half by the 50 kopecks that ordinary rounding would add.
Money halfInRoublesDown(Money amount);
