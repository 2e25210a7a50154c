// Report benchmark. "report <records> <pdf>": the overview report (Uebersicht_ab) of an order
// prepared and written as PDF. "floor <records> <pdf>": QCustomPlot alone drawing the same
// twenty position charts into one bare PDF page. Prints seconds and peak memory in kB.
#include "qcpchartpainter.h"
#include "reportengine.h"
#include "sampleorder.h"
#include "templatexml.h"
#include "vxlib_str.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPdfWriter>
#include <cstdio>
#include <qcustomplot.h>

namespace
{
long peakRssKb()
{
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

int report(int records, const QString& pdf)
{
    ReportTemplate t;
    QString error;
    if (!TemplateXml::load(KELM_TEMPLATES_DIR "/Uebersicht_ab.fr3", t, error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    ReportContext ctx;
    fillSampleContext(ctx, records, 2);
    QElapsedTimer timer;
    timer.start();
    // Loading the template and filling the context happen before the timer starts; only preparing
    // the report and writing the PDF are timed.
    const PreparedReport r = ReportEngine(ctx).prepare(t);
    if (!exportReportPdf(r, pdf, error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::printf("%.6f %ld\n", timer.nsecsElapsed() / 1e9, peakRssKb());
    return 0;
}

int floor(int records, const QString& pdf)
{
    const auto columns = sampleRecords(records);
    auto column = [&](const QString& name) {
        const auto& v = columns->values[OrderColumns::numericIndex(name)];
        return QVector<double>(v.begin(), v.end());
    };
    QElapsedTimer timer;
    timer.start();
    QPdfWriter writer(pdf);
    writer.setResolution(1200);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QCPPainter painter(&writer);
    const QVector<double> keys = column("ZEIT_STD");
    // Device units per millimetre at 1200 dpi: 1200 / 25.4 ≈ 47.24.
    const double k = 1200 / 25.4;
    for (int i = 0; i < 20; ++i) {
        // i = 0 gives "01A", i = 1 gives "01B", and i = 5 gives "03B".
        const QString label =
            QString("%1%2").arg(i / 2 + 1, 2, 10, QChar('0')).arg(i % 2 ? 'B' : 'A');
        QCustomPlot plot;
        // 47 × 50 mm at 96 dpi, truncated to 177 × 188 pixels.
        const int w = int(47 * 96 / 25.4), h = int(50 * 96 / 25.4);
        plot.setGeometry(0, 0, w, h);
        for (const QString& y : {"I_DRM_" + label, "I_RRM_" + label, "T_" + label.left(2)}) {
            // T_ columns go on yAxis2 and the others on yAxis.
            QCPGraph* g = plot.addGraph(plot.xAxis, y.startsWith('T') ? plot.yAxis2 : plot.yAxis);
            g->setData(keys, column(y), true);
        }
        plot.yAxis2->setVisible(true);
        plot.rescaleAxes();
        painter.save();
        // A grid four plots wide, starting 10 mm from the left and 20 mm from the top, with a
        // pitch of 47.5 by 50.5 mm; i = 5 lands in column 1, row 1, at (57.5, 70.5) mm.
        painter.translate((10 + (i % 4) * 47.5) * k, (20 + (i / 4) * 50.5) * k);
        // Maps 96-dpi plot pixels onto 1200-dpi device units: k × 25.4 / 96 = 12.5.
        painter.scale(k * 25.4 / 96, k * 25.4 / 96);
        plot.toPainter(&painter, w, h);
        painter.restore();
    }
    painter.end();
    std::printf("%.6f %ld\n", timer.nsecsElapsed() / 1e9, peakRssKb());
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: reportbench report|floor <records> <pdf>\n");
        return 2;
    }
    setDecimalSeparator(',');
    QcpChartPainter::installOnce();
    const QString mode = argv[1];
    const int records = QString(argv[2]).toInt();
    // Any mode other than "floor" runs the report.
    return mode == "floor" ? floor(records, argv[3]) : report(records, argv[3]);
}
