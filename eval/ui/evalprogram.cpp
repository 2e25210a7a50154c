#include "evalprogram.h"

#include "foauswertung_alles.h"
#include "foauswertung_gross.h"
#include "uforohdatenansicht.h"
#include "ufosetupax.h"

EvalProgram::EvalProgram(TDMKELM& dm) : order(dm), window(order)
{
    all = new TFOKELMAlle(order, nullptr, window.ChartEditor1, &window);
    detail = new TFOKELMDetail(order, nullptr, window.ChartEditor1, &window);
    raw = new TFoRohdatenansicht(order, &window);
    axisWindow = new TFoSetupAx(&window);
    all->setAxisWindow(axisWindow);
    detail->setAxisWindow(axisWindow);
    window.setWindows(all, detail, raw, axisWindow);
}
