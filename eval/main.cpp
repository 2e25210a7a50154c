#include "charteditor.h"
#include "kelmchart.h"
#include "evalorder.h"
#include "foauswertung.h"
#include "foauswertung_alles.h"
#include "foauswertung_gross.h"
#include "msgsettings.h"
#include "showprobe.h"
#include "udmkelm.h"
#include "uforohdatenansicht.h"
#include "ufosetupax.h"
#include "uinotify.h"
#include "vxinit.h"
#include "vxlib_logging.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    InstallUiNotifyHandlers();
    if (!VXInit(argc, argv))
        return 1;
    LoadConfiguration();
    MsgSettings::Read(); // the message window's keys, as every program's first start writes
    QApplication::setApplicationDisplayName(QStringLiteral("KELM 412 Auswertung"));

    TDMKELM dm(KelmProgram::Evaluation);
    EvalOrder order(dm);
    TFOKELMAuswertung window(order);
    auto* axisWindow = new TFoSetupAx(&window);
    auto* all = new TFOKELMAlle(order, axisWindow, window.ChartEditor1, &window);
    auto* detail = new TFOKELMDetail(order, axisWindow, window.ChartEditor1, &window);
    auto* raw = new TFoRohdatenansicht(order, &window);
    window.setWindows(all, detail, raw, axisWindow);
    ShowProbe::watch(&window);
    window.show();
    const int rc = app.exec();
    SetAppClosing(true);
    LogShutdown();
    return rc;
}
