// A second program on the same database: a strand program's data module that stores records
// and writes the order state while the test process keeps its own connection open.
// Arguments: application directory, order key, number of records; with the word "wait" as
// the number of records it only connects (or fails to, then waits in its message box), says
// "ready" and runs until it is told to end.
#include "fbclient.h"
#include "udmkelm.h"
#include "vxinit.h"
#include "vxlib_notify.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 4)
        return 64;
    QDir::setCurrent(QString::fromLocal8Bit(argv[1]));
    const bool wait = QString::fromLocal8Bit(argv[3]) == QLatin1String("wait");
    notify().messageBox = [wait](BoxKind, const QString& text) {
        std::fprintf(stderr, "box: %s\n", text.toLocal8Bit().constData());
        if (wait) {
            // Waits like a modal message box: a loop of its own before the main loop.
            std::printf("box\n");
            std::fflush(stdout);
            QEventLoop().exec();
        }
    };
    if (!VXInit(argc, argv))
        return 65;
    LoadConfiguration();
    TDMKELM dm(KelmProgram::Strand);
    if (!dm.connected() && !wait)
        return 66;
    std::printf("client %s\n", FbClient::load().libraryPath().toLocal8Bit().constData());
    if (wait) {
        std::printf("ready\n");
        std::fflush(stdout);
        const int rc = app.exec();
        // Still able to work on the database after the signal: the engine was not shut down
        // under the program's feet.
        TAuftragskopf h;
        std::printf("after %d %d\n", rc,
                    dm.FindOrderByKey(QString::fromLocal8Bit(argv[2]).toInt(), h) ? 1 : 0);
        std::fflush(stdout);
        return rc;
    }
    const int key = QString::fromLocal8Bit(argv[2]).toInt();
    const int count = QString::fromLocal8Bit(argv[3]).toInt();
    const QDateTime start(QDate(2025, 6, 1), QTime(12, 0));
    try {
        for (int satz = 1; satz <= count; ++satz) {
            MeasurementRow r;
            r.values.fill(0);
            r.auftragKey = key;
            r.satzNr = satz;
            r.zeitpunkt = start.addSecs(600 * satz);
            r.set("ZEIT_STD", satz / 6.0);
            r.ereignis = QStringLiteral("Störung");
            r.set("T_05", 125.5);
            dm.storeMeasurementRecord(r);
        }
        TAuftragskopf& h = Auftragskopf();
        if (!dm.FindOrderByKey(key, h))
            return 67;
        h.ANZAHLDATENSAETZE = count;
        h.StatusIndex = 2;
        h.STRANG = QStringLiteral("DRUX10_2");
        dm.updateOrderState(h);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 68;
    }
    std::printf("stored %d\n", count);
    return 0;
}
