// Database figures through the data module, as the programs use it.
//   bench_db insert <appdir> <key> <count>: INS_MESSDATENSATZ, one commit per record
//   bench_db open <appdir> <key>: open Messdaten for one order
// The application directory holds Config/TESMARIN.INI naming the database.
#include "udmkelm.h"
#include "vxinit.h"
#include "vxlib_notify.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>

namespace
{

long statusKb(const char* key)
{
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(static_cast<int>(qstrlen(key))).trimmed().split(' ').first().toLong();
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 4)
        return 64;
    const QByteArray mode = argv[1];
    QDir::setCurrent(QString::fromLocal8Bit(argv[2]));
    notify().messageBox = [](BoxKind, const QString& t) {
        std::fprintf(stderr, "%s\n", t.toLocal8Bit().constData());
    };
    if (!VXInit(argc, argv))
        return 65;
    TDMKELM dm(KelmProgram::Evaluation);
    if (!dm.Connected())
        return 66;
    const int key = QByteArray(argv[3]).toInt();
    QElapsedTimer timer;
    if (mode == "insert" && argc >= 5) {
        const int count = QByteArray(argv[4]).toInt();
        const QDateTime start(QDate(2025, 1, 1), QTime(0, 0));
        FbStatement& ins = dm.Ins_Messdaten;
        timer.start();
        for (int satz = 1; satz <= count; ++satz) {
            int i = 0;
            for (const QString& name : ins.paramNames())
                ins.setParam(name, 100.0 + 0.01 * i++);
            ins.setParam("AUFTRAGKEY", key);
            ins.setParam("SATZNR", satz);
            ins.setParam("ZEITPUNKT", start.addSecs(600LL * satz));
            ins.setParam("ZEIT_STD", satz / 6.0);
            ins.setParam("ANZELEMENTE", 0);
            ins.setParam("EREIGNIS", QStringLiteral("Speicherzyklus"));
            dm.Execute(ins);
        }
        std::printf("%d %.6f\n", count, timer.nsecsElapsed() / 1e9);
        return 0;
    }
    if (mode == "open") {
        const long before = statusKb("VmRSS:");
        dm.Messdaten.setParam("Auftragkey", key);
        timer.start();
        dm.Messdaten.refresh();
        const double secs = timer.nsecsElapsed() / 1e9;
        const long peak = statusKb("VmHWM:");
        std::printf("%d %.6f %.1f %.1f\n", dm.Messdaten.recordCount(), secs,
                    (peak - before) / 1024.0, peak / 1024.0);
        return 0;
    }
    return 64;
}
