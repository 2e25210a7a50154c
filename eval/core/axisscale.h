#pragma once
// Fixed axis ranges that the evaluation windows derive from the order header.
#include "tauftragskopf.h"

struct AxisRanges {
    double currentMin = 0, currentMax = 0;         // leakage current axis, mA
    double temperatureMin = 0, temperatureMax = 0; // °C
    double voltageMin = 0, voltageMax = 0;         // voltage chart, V
};

class AxisScale
{
public:
    // x to the nearest integer, a fraction of exactly one half going to the even integer.
    static long long nearest(double x);
    // Position charts and voltage chart (main window).
    static AxisRanges ScaleAxes(const TAuftragskopf& header);
    // All-curves chart: the current axis gets a small negative margin below zero.
    static AxisRanges allCurves(const TAuftragskopf& header);
};
