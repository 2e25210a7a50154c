// Runs the common start-up, logs one entry and then either stays up until killed or, with
// VXINITPROBE_QUIT=1, ends through the normal application exit without flushing itself.
#include "vxinit.h"
#include "vxlib_logging.h"
#include "vxlib_str.h"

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
    if (qgetenv("VXINITPROBE_FORMATS") == "1") {
        const QDateTime t(QDate(2026, 12, 13), QTime(8, 5, 9));
        std::printf("Formats=%s|%s|%s|%s|%s|%s\n", QString(decimalSeparator()).toUtf8().constData(),
                    QString(listSeparator()).toUtf8().constData(),
                    QLocale().toString(t.date(), shortDateFormat()).toUtf8().constData(),
                    QLocale().toString(t.time(), longTimeFormat()).toUtf8().constData(),
                    QLocale().toString(1600.5).toUtf8().constData(),
                    QCoreApplication::translate("QPlatformTheme", "Cancel").toUtf8().constData());
    }
    std::fflush(stdout);
    if (qgetenv("VXINITPROBE_QUIT") == "1")
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec();
}
