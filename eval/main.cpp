#include "exportcommand.h"
#include "reportwindows.h"
#include "showprobe.h"
#include "uinotify.h"
#include "vxinit.h"
#include "vxlib_logging.h"

#include <QApplication>
#include <QMainWindow>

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

    QMainWindow window;
    window.setWindowTitle(productInfoLine());
    window.resize(1024, 700);
    ShowProbe::watch(&window);
    window.show();
    const int rc = app.exec();
    setAppClosing(true);
    logShutdown();
    return rc;
}
