#include "AktivCalc.h"

#include "RecordStatements.h"

void calcAktivSpread(AktivValues& v) {
    const int n = v.kva;
    if (n >= 1) v.dolKva = v.dolPer / n;
    // The initial cost is the base even for a used asset; the residual value only bounds [15].
    v.sumKva = v.dolKva * v.stoim / 100;
    v.sumPer = n * v.sumKva;
    const double d = v.ostat - v.sumPer - v.sumPred;
    if (d > 0) v.sumPosl = d;
}
