#pragma once

struct AktivValues;

// The spreading of an asset's cost over the quarters ("↓ Рассчитать ↓"). Fills [11] DOL_KVA,
// [12] SUM_KVA, [13] SUM_PER and [15] SUM_POSL from the other boxes, in double precision and
// without rounding to the two decimals the boxes show. [11] and [15] keep their values where
// the calculation has nothing to put there.
void calcAktivSpread(AktivValues& v);
