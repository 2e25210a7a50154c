// Export figures of one order in a prepared plant directory (see run). Modes:
//   read <plant> <Mess-Nr.>            order lookup and column arrays only
//   xls <plant> <Mess-Nr.> <dir>       the same, then the spreadsheet export to a closed file
//   summary <plant> <Mess-Nr.>         the same read, then the device summary
//   floor <bytes> <file>               a plain buffered write of that many bytes
// Prints: seconds [bytes] peak-rss-kB (for summary: read seconds, summary seconds, rows).
#include "devicesummary.h"
#include "orderexport.h"
#include "udmkelm.h"
#include "vxinit.h"
#include "vxlib_notify.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <sys/resource.h>

namespace
{

long peakRssKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

int floorWrite(qint64 bytes, const QString& file)
{
    QElapsedTimer t;
    t.start();
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly))
        return 1;
    const QByteArray block(64 * 1024, 'x');
    for (qint64 left = bytes; left > 0; left -= block.size())
        f.write(block.constData(), qMin<qint64>(left, block.size()));
    f.close();
    std::printf("%.6f %lld %ld\n", t.nsecsElapsed() / 1e9, bytes, peakRssKb());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 4 && QByteArray(argv[1]) == "floor")
        return floorWrite(QByteArray(argv[2]).toLongLong(), QString::fromLocal8Bit(argv[3]));
    QCoreApplication app(argc, argv);
    if (argc < 4)
        return 64;
    const QByteArray mode = argv[1];
    QDir::setCurrent(QString::fromLocal8Bit(argv[2]));
    notify().messageBox = [](BoxKind, const QString& t) {
        std::fprintf(stderr, "%s\n", t.toLocal8Bit().constData());
    };
    skipSingleInstanceLock();
    if (!VXInit(argc, argv))
        return 65;
    LoadConfiguration();
    TDMKELM dm(KelmProgram::Evaluation);
    if (!dm.connected())
        return 66;

    QElapsedTimer t;
    t.start();
    TAuftragskopf header;
    if (!dm.FindOrderByNumber(QString::fromLocal8Bit(argv[3]), header))
        return 67;
    const OrderColumns columns = dm.readOrderColumns(header.AUFTRAGKEY);
    const double read = t.nsecsElapsed() / 1e9;
    if (mode == "read") {
        std::printf("%.6f %d %ld\n", read, columns.rowCount(), peakRssKb());
        return 0;
    }
    if (mode == "xls" && argc >= 5) {
        const ExportResult r =
            OrderExport::exportOrderToXls(header, columns, QString::fromLocal8Bit(argv[4]));
        if (!r.ok) {
            std::fprintf(stderr, "%s\n", qPrintable(r.error));
            return 68;
        }
        std::printf("%.6f %lld %ld\n", t.nsecsElapsed() / 1e9, QFileInfo(r.fileName).size(),
                    peakRssKb());
        return 0;
    }
    if (mode == "summary") {
        QElapsedTimer s;
        s.start();
        const auto rows = DeviceSummary::compute(header, columns);
        std::printf("%.6f %.6f %d\n", read, s.nsecsElapsed() / 1e9, int(rows.size()));
        return 0;
    }
    return 64;
}
