#include "reportwindows.h"
#include "showprobe.h"
#include "uinotify.h"
#include "vxinit.h"
#include "vxlib_logging.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    InstallUiNotifyHandlers();
    if (!VXInit(argc, argv))
        return 1;
    InstallReportWindows();

    QMainWindow window;
    window.setWindowTitle(ProductInfoLine());
    window.resize(1024, 700);
    ShowProbe::watch(&window);
    window.show();
    const int rc = app.exec();
    SetAppClosing(true);
    LogShutdown();
    return rc;
}
