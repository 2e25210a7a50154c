// Runs the common start-up, logs one entry and then either stays up until killed or, with
// VXINITPROBE_QUIT=1, ends through the normal application exit without flushing itself.
#include "vxinit.h"
#include "vxlib_logging.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (!VXInit(argc, argv))
        return 1;
    WriteLog("Info", "probe " + programArguments().join(' '));
    std::printf("AppPath=%s\n", AppPath().toUtf8().constData());
    std::fflush(stdout);
    if (qgetenv("VXINITPROBE_QUIT") == "1")
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec();
}
