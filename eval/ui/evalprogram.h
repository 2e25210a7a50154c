#pragma once
// The windows of the evaluation program over one data module, made in the program's order:
// main window, all-curves, detail, raw data and axis window (the chart editor belongs to the
// main window and serves all charts).
#include "evalorder.h"
#include "foauswertung.h"

class TDMKELM;

class EvalProgram
{
public:
    explicit EvalProgram(TDMKELM& dm);

    EvalOrder order;
    TFOKELMAuswertung window;
    TFoSetupAx* axisWindow;
    TFOKELMAlle* all;
    TFOKELMDetail* detail;
    TFoRohdatenansicht* raw;
};
