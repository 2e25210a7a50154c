// Choosing an order in the evaluation main window until all twenty-one charts have drawn,
// beside the floor: the same rows read by the data layer and drawn by bare QCustomPlot plots
// of the same sizes. Run in a plant directory:
//   bench_evalcharts time <messnr> <other messnr> <runs>   median ms of both, and the ratio
//   bench_evalcharts memory <messnr>                       peak memory with the order open
//   bench_evalcharts raw <messnr> <out dir>                raw data window and its exports
#include "evalprogram.h"
#include "foauswertung.h"
#include "kelmchart.h"
#include "orderpicker.h"
#include "rawdataexport.h"
#include "rawdatamodel.h"
#include "udmkelm.h"
#include "uforohdatenansicht.h"
#include "vxinit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTableView>
#include <algorithm>
#include <cstdio>
#include <qcustomplot.h>

namespace
{

// Sorts its own copy and takes the element at size/2, so an even count gives the upper of the two
// middle values: {3,1,4,2} sorts to {1,2,3,4} and yields v[2] = 3; an empty vector gives 0, so
// zero runs still print.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Finds the line starting with key, such as "VmHWM:   123456 kB", cuts the key off, trims it and
// keeps the first space-separated word, here 123456 in kB; returns -1 when the file cannot be
// opened or no line matches.
long statusKb(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').first().toLong();
    return -1;
}

// Forces an immediate replot of the Spannung chart and of every position chart, so a time taken
// after choose includes the painting and not only a queued repaint.
void drawAll(TFOKELMAuswertung& w)
{
    w.SpannungChart()->replot(QCustomPlot::rpImmediateRefresh);
    for (KelmChart* c : w.positionCharts())
        c->replot(QCustomPlot::rpImmediateRefresh);
}

// The floor: bare plots, same sizes, keys and values handed over once per graph.
struct Floor {
    // Index 0 mirrors SpannungChart; index 1 onward follows the order of positionCharts(), and
    // draw relies on that order.
    std::vector<QCustomPlot*> plots;
    // Each plot is parentless and sized like the chart it stands for; the Spannung plot gets two
    // graphs on yAxis, and each position plot gets three, with graph 2 on yAxis2, which is shown
    // only when there are three graphs.
    explicit Floor(TFOKELMAuswertung& w)
    {
        auto add = [this](QWidget* like, int graphs) {
            auto* p = new QCustomPlot;
            p->resize(like->size());
            for (int i = 0; i < graphs; ++i)
                p->addGraph(p->xAxis, i == 2 ? p->yAxis2 : p->yAxis);
            p->yAxis2->setVisible(graphs == 3);
            plots.push_back(p);
        };
        add(w.SpannungChart(), 2);
        for (KelmChart* c : w.positionCharts())
            add(c, 3);
    }
    // Reads the columns again on every call, so the floor's time includes the data-layer read just
    // as choosing an order does; the ZEIT_STD keys are converted once and shared by every graph.
    void draw(TDMKELM& dm, int key)
    {
        const OrderColumns cols = dm.readOrderColumns(key);
        const QStringList& labels = ChartSetup::positionLabels();
        const std::vector<double>& x = cols.column("ZEIT_STD");
        const QVector<double> keys(x.begin(), x.end());
        auto set = [&](QCustomPlot* p, int g, const QString& column) {
            const std::vector<double>& y = cols.column(column);
            // The final true tells QCustomPlot the keys are already sorted, so setData skips
            // sorting them.
            p->graph(g)->setData(keys, QVector<double>(y.begin(), y.end()), true);
        };
        set(plots[0], 0, "U_DRM");
        set(plots[0], 1, "U_RRM");
        // Uses plots 1 to 20, so it needs at least twenty position charts; plot i+1 gets the
        // I_DRM_ and I_RRM_ columns of label i and the T_ column named by that label's first two
        // characters.
        for (int i = 0; i < 20; ++i) {
            set(plots[size_t(i + 1)], 0, "I_DRM_" + labels[i]);
            set(plots[size_t(i + 1)], 1, "I_RRM_" + labels[i]);
            set(plots[size_t(i + 1)], 2, "T_" + labels[i].left(2));
        }
        // Rescales before replotting so each plot's ranges fit the data it has just received.
        for (QCustomPlot* p : plots) {
            p->rescaleAxes();
            p->replot(QCustomPlot::rpImmediateRefresh);
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // VXInit gets a fixed two-entry argument list instead of argv, so the mode and order numbers
    // are never passed to it.
    char* args[] = {argv[0], const_cast<char*>("bench"), nullptr};
    if (argc < 3 || !VXInit(2, args))
        return 2;
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const QString messnr = QString::fromLocal8Bit(argv[2]);
    LoadConfiguration();
    TDMKELM dm(KelmProgram::Evaluation);
    EvalProgram program(dm);
    TFOKELMAuswertung& w = program.window;
    // The window is shown and drawn once before any mode runs, so first-show costs fall outside
    // every measurement.
    w.resize(1920, 1050);
    w.show();
    QApplication::processEvents();
    drawAll(w);

    if (mode == QLatin1String("memory")) {
        const long before = statusKb("VmRSS:");
        w.LookupAuftrag->choose(messnr);
        drawAll(w);
        // Prints the peak resident size in kB, then that peak minus the resident size before the
        // order was chosen.
        std::printf("%ld %ld\n", statusKb("VmHWM:"), statusKb("VmHWM:") - before);
        return 0;
    }
    if (mode == QLatin1String("raw") && argc >= 4) {
        const QString out = QString::fromLocal8Bit(argv[3]);
        w.LookupAuftrag->choose(messnr);
        QElapsedTimer t;
        t.start();
        program.raw->show();
        // Repainting the viewport paints the grid synchronously, so the open time includes its
        // first paint.
        program.raw->Rohdatengrid->viewport()->repaint();
        std::printf("raw_open_ms %.1f\n", t.nsecsElapsed() / 1e6);
        // Exports CSV first, then XLS; each export is followed by reading its file back and timing
        // a plain write of the same bytes to plain.bin, which serves as the floor.
        for (bool xls : {false, true}) {
            const QString file = out + (xls ? "/raw.xls" : "/raw.csv");
            t.restart();
            const bool ok = program.raw->exportTo(file, xls);
            const double ms = t.nsecsElapsed() / 1e6;
            // The plain write of the same bytes.
            QFile f(file);
            f.open(QIODevice::ReadOnly);
            const QByteArray bytes = f.readAll();
            f.close();
            t.restart();
            QFile plain(out + "/plain.bin");
            plain.open(QIODevice::WriteOnly);
            plain.write(bytes);
            plain.close();
            const double floorMs = t.nsecsElapsed() / 1e6;
            std::printf("%s %s %.1f %.1f\n", xls ? "xls" : "csv", ok ? "ok" : "failed", ms, floorMs);
        }
        return 0;
    }
    const QString other = argc >= 4 ? QString::fromLocal8Bit(argv[3]) : QString();
    // Without these arguments, other is empty and runs defaults to 5.
    const int runs = argc >= 5 ? QString::fromLocal8Bit(argv[4]).toInt() : 5;
    Floor floor(w);
    TAuftragskopf header;
    // The key is looked up once, outside the loop, so the floor's time has no order lookup in it.
    dm.FindOrderByNumber(messnr, header);
    std::vector<double> ours, bare;
    for (int i = 0; i < runs; ++i) {
        w.LookupAuftrag->choose(other); // a different order in between: a real reload
        drawAll(w);
        QElapsedTimer t;
        t.start();
        // The timed span covers choosing the order and drawing every chart.
        w.LookupAuftrag->choose(messnr);
        drawAll(w);
        ours.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        floor.draw(dm, header.AUFTRAGKEY);
        bare.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("%.1f %.1f\n", median(ours), median(bare));
    return 0;
}
