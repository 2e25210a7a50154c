#pragma once
// Display rules of the plant status window, without widgets: the coloured status label, which
// controls can be used, the live values and the order display texts.
#include "tauftragskopf.h"

#include <QString>

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

struct StatusLabelLook {
    QString text;
    Rgb colour;
};

struct LiveValue {
    QString text;
    bool enabled = true;
};

// C = connection up, R = held run state, K = loaded order key.
struct Enabling {
    bool picker = false; // also "Laden + Starten"
    bool resume = false; // "Fortsetzen"
    bool signOff = false;
    bool manual = false;  // "Einstellen" and the five value controls
    bool stop = false;    // both STOP buttons
    bool display = false; // clock, order display, sums, voltages
};

struct OrderDisplayTexts {
    QString number, batch, operatorName, status, testStart, totalHours, storeInterval, remaining,
        records;
};

class StatusView
{
public:
    static const Rgb Silver;
    static const Rgb Lime;
    static const Rgb Yellow;
    static const Rgb Red;

    static StatusLabelLook label(bool connected, int plantState, int reportedGenerator,
                                 const QString& errorText);
    static Enabling enable(bool connected, int runState, int orderKey);
    // Per-position value in 0.1 units: -1 is "no value", other negatives are shown greyed.
    static LiveValue value(int tenths);
    static QString runStateText(int runState);
    // Every field filled from the header; the caller empties them when no order is shown.
    static OrderDisplayTexts order(const TAuftragskopf& header, int runState);
    static QString remainingText(double hours);
};
