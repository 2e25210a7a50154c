#pragma once
// The values an order derives from its presets: the applied blocking voltage U_S, the blocking
// power and the case temperature T_C. One computation for the order editor and the strand
// program.
#include <QString>

struct DerivedValues {
    int tcDivisor = 2;        // 4 for diodes
    double uS = 0;            // V
    double blockingPower = 0; // W
    double tC = 0;            // °C
};

// How PELLET is compared with "DIODE" (always without regard to letter case): the order editor
// takes the text as it stands, the strand program ignores blanks around it.
enum class PelletMatch { Exact, IgnoreBlanks };

DerivedValues computeOrderValues(const QString& pellet, double uAufdruck, double prozAufdruck,
                                 double iRmMax, double tVj, double rThjc, PelletMatch match);
