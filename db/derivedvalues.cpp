/*
 * Derives U_S = uAufdruck·prozAufdruck/100, power = iRmMax/1000·U_S and T_C = tVj −
 * power·rThjc/divisor; e.g. 1000 at 80 gives U_S 800, iRmMax 50 gives 40.
 */
#include "derivedvalues.h"

DerivedValues computeOrderValues(const QString& pellet, double uAufdruck, double prozAufdruck,
                                 double iRmMax, double tVj, double rThjc, PelletMatch match)
{
    DerivedValues v;
    const QString text = match == PelletMatch::IgnoreBlanks ? pellet.trimmed() : pellet;
    v.tcDivisor = text.compare(QLatin1String("DIODE"), Qt::CaseInsensitive) == 0 ? 4 : 2;
    v.uS = uAufdruck * prozAufdruck / 100;
    v.blockingPower = iRmMax / 1000 * v.uS;
    v.tC = tVj - v.blockingPower * rThjc / v.tcDivisor;
    return v;
}
