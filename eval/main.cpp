#include "evalprogram.h"
#include "exportcommand.h"
#include "msgsettings.h"
#include "reportwindows.h"
#include "showprobe.h"
#include "udmkelm.h"
#include "uinotify.h"
#include "vxinit.h"
#include "vxlib_logging.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // Exports from the command line need no window and no display.
    if (isExportCommand(argc, argv))
        return runExportCommand(argc, argv);
    QApplication app(argc, argv);
    installUiNotifyHandlers();
    if (!VXInit(argc, argv))
        return 1;
    installReportWindows();
    LoadConfiguration();
    MsgSettings::read(); // the message window's keys, as every program's first start writes
    QApplication::setApplicationDisplayName(QStringLiteral("KELM 412 Auswertung"));

    TDMKELM dm(KelmProgram::Evaluation);
    EvalProgram program(dm, EvalProgram::OtherWindows::AfterFirstPaint);
    ShowProbe::watch(&program.window);
    program.show();
    const int rc = app.exec();
    setAppClosing(true);
    logShutdown();
    return rc;
}
