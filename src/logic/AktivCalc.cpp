#include "AktivCalc.h"

#include "RecordStatements.h"

void calcAktivSpread(AktivValues& v) {
    // The amounts given enter as doubles (exact for their two or four decimals); every step after
    // that is in double precision, and its results stay doubles.
    const double stoim = v.stoim.toDouble(), ostat = v.ostat.toDouble(), sumPred = v.sumPred.toDouble();
    const int n = v.kva;
    if (n >= 1) v.dolKva = v.dolPer / n;
    // The initial cost is the base even for a used asset; the residual value only bounds [15].
    v.sumKva = v.dolKva * stoim / 100;
    v.sumPer = n * v.sumKva;
    const double d = ostat - v.sumPer - sumPred;
    if (d > 0) v.sumPosl = d;
}
