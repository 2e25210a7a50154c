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
    enum class OtherWindows { Now, AfterFirstPaint };
    // With AfterFirstPaint the windows behind the main window are made right after show()
    // has had it painted, before the operator can reach them: the first paint comes sooner.
    explicit EvalProgram(TDMKELM& dm, OtherWindows when = OtherWindows::Now);
    // Shows the main window (and then makes the other windows if they are still to come).
    void show();

    EvalOrder order;
    TFOKELMAuswertung window;
    TFoSetupAx* axisWindow = nullptr;
    TFOKELMAlle* all = nullptr;
    TFOKELMDetail* detail = nullptr;
    TFoRohdatenansicht* raw = nullptr;

private:
    void makeOtherWindows();
};
