// Database figures through the data module, as the programs use it, each beside its floor.
//   bench_db insert <appdir> <key> <count>: INS_MESSDATENSATZ, one commit per record
//   bench_db open <appdir> <key>: open Messdaten for one order and read all its rows
//   bench_db find <appdir> <key> <db>: FindOrderByKey, found and not found, beside a bare
//     select of the one row by its key
//   bench_db create <appdir> <db1> <db2>: the strand program's data module create (connect,
//     open) on two databases
//   bench_db columns <appdir> <key> <db>: readOrderColumns beside a bare fetch of the rows
// The application directory holds Config/TESMARIN.INI naming the database; <db> is its path
// again for the floors, which work on a connection of their own.
#include "dberror.h"
#include "fbdatabase.h"
#include "fbstatement.h"
#include "fbtransaction.h"
#include "udmkelm.h"
#include "vxinit.h"
#include "vxlib_ini.h"
#include "vxlib_notify.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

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

// Median time of one call in milliseconds for each of several operations, measured in
// alternating rounds so that the load of a shared machine falls on all of them alike.
std::vector<double> medianMs(int rounds, int calls,
                             const std::vector<std::function<void()>>& operations)
{
    std::vector<std::vector<double>> ms(operations.size());
    QElapsedTimer t;
    for (int r = 0; r < rounds; ++r) {
        for (size_t o = 0; o < operations.size(); ++o) {
            t.start();
            for (int c = 0; c < calls; ++c)
                operations[o]();
            ms[o].push_back(t.nsecsElapsed() / 1e6 / calls);
        }
    }
    std::vector<double> medians;
    for (auto& m : ms) {
        std::sort(m.begin(), m.end());
        medians.push_back(m[m.size() / 2]);
    }
    return medians;
}

// The floors: our thin statement layer on a connection of its own, nothing else.
struct Bare {
    FbDatabase db;
    FbTransaction tra{db, FbTransaction::Kind::ReadOnly};
    explicit Bare(const QString& path)
    {
        FbDatabase::Params p;
        p.database = path;
        p.password = databasePassword();
        db.connect(p);
    }
    // Opens, fetches every row without converting it, closes and commits; returns the rows.
    int fetchAll(FbStatement& st)
    {
        int rows = 0;
        st.open(tra);
        while (st.fetch())
            ++rows;
        st.close();
        tra.commit();
        return rows;
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 64;
    const QByteArray mode = argv[1];
    QDir::setCurrent(QString::fromLocal8Bit(argv[2]));
    notify().messageBox = [](BoxKind, const QString& t) {
        std::fprintf(stderr, "%s\n", t.toLocal8Bit().constData());
    };
    if (!VXInit(argc, argv))
        return 65;
    TDMKELM dm(KelmProgram::Evaluation);
    if (!dm.connected())
        return 66;
    const int key = argc > 3 ? QByteArray(argv[3]).toInt() : 0;
    QElapsedTimer timer;
    if (mode == "insert" && argc >= 5) {
        const int count = QByteArray(argv[4]).toInt();
        const QDateTime start(QDate(2025, 1, 1), QTime(0, 0));
        MeasurementRow r;
        for (size_t i = 0; i < r.values.size(); ++i)
            r.values[i] = 100.0 + 0.01 * double(i);
        r.auftragKey = key;
        r.ereignis = QStringLiteral("Speicherzyklus");
        timer.start();
        for (int satz = 1; satz <= count; ++satz) {
            r.satzNr = satz;
            r.zeitpunkt = start.addSecs(600LL * satz);
            r.set("ZEIT_STD", satz / 6.0);
            dm.storeMeasurementRecord(r);
        }
        std::printf("%d %.6f\n", count, timer.nsecsElapsed() / 1e9);
        return 0;
    }
    if (mode == "open") {
        const long before = statusKb("VmRSS:");
        timer.start();
        dm.selectOrderRecords(key);
        dm.Messdaten().fetchAll();
        const double secs = timer.nsecsElapsed() / 1e9;
        const long peak = statusKb("VmHWM:");
        std::printf("%d %.6f %.1f %.1f\n", dm.Messdaten().recordCount(), secs,
                    (peak - before) / 1024.0, peak / 1024.0);
        return 0;
    }
    if (mode == "find" && argc >= 5) {
        Bare bare(QString::fromLocal8Bit(argv[4]));
        FbStatement one(bare.db, "SELECT * FROM AUFTRAEGE WHERE AUFTRAGKEY = :K");
        TAuftragskopf h;
        const int missing = 30000;
        auto ours = [&] { dm.FindOrderByKey(key, h); };
        auto oursMissing = [&] { dm.FindOrderByKey(missing, h); };
        auto floor = [&] {
            one.setParam("K", key);
            bare.fetchAll(one);
        };
        ours();
        floor();
        const std::vector<double> ms = medianMs(15, 40, {ours, oursMissing, floor});
        std::printf("%.4f %.4f %.4f %d\n", ms[0], ms[1], ms[2], h.AUFTRAGKEY == key ? 1 : 0);
        return 0;
    }
    if (mode == "create" && argc >= 5) {
        // The same data module on two databases in turn, so both see the same machine load.
        TDMKELM strand(KelmProgram::Strand);
        auto on = [&](const char* database) {
            return [&strand, database] {
                IniWriteString("Path", "KELM412DB", QString::fromLocal8Bit(database));
                strand.DataModuleCreate();
            };
        };
        const std::vector<double> ms = medianMs(15, 1, {on(argv[3]), on(argv[4])});
        std::printf("%.3f %.3f\n", ms[0], ms[1]);
        return 0;
    }
    if (mode == "columns" && argc >= 5) {
        Bare bare(QString::fromLocal8Bit(argv[4]));
        FbStatement rows(bare.db, "SELECT SATZNR, ZEITPUNKT, EREIGNIS, " +
                                      OrderColumns::numericNames().join(", ") +
                                      " FROM MESSDATEN WHERE AUFTRAGKEY = :K ORDER BY SATZNR");
        rows.setParam("K", key);
        int count = 0;
        const long before = statusKb("VmRSS:");
        OrderColumns c = dm.readOrderColumns(key);
        const long after = statusKb("VmRSS:");
        const std::vector<double> ms = medianMs(
            3, 1, {[&] { c = dm.readOrderColumns(key); }, [&] { count = bare.fetchAll(rows); }});
        std::printf("%d %d %.3f %.3f %.1f\n", c.rowCount(), count, ms[0], ms[1],
                    (after - before) / 1024.0);
        return 0;
    }
    return 64;
}
