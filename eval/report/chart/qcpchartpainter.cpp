#include "qcpchartpainter.h"

#include "vxlib_str.h"
#include "reportformat.h"

#include <QPicture>
#include <qcustomplot.h>

namespace
{
void setupAxis(QCPAxis* axis, const PreparedAxis& a, bool used)
{
    axis->setVisible(used);
    axis->setLabel(a.title);
    // "#,##0" or "###0.0": as many decimals as the pattern has after its point.
    const int dot = a.format.indexOf('.');
    int decimals = 0;
    if (dot >= 0)
        for (int i = dot + 1; i < a.format.size() && (a.format[i] == '0' || a.format[i] == '#');
             ++i)
            ++decimals;
    axis->setNumberFormat(QStringLiteral("f"));
    axis->setNumberPrecision(decimals);
    axis->grid()->setVisible(a.grid);
    axis->grid()->setPen(QPen(QColor(140, 140, 140), 0, Qt::DotLine));
    axis->grid()->setZeroLinePen(Qt::NoPen);
}

void applyRange(QCPAxis* axis, const PreparedAxis& a)
{
    QCPRange r = axis->range();
    if (!std::isnan(a.min))
        r.lower = a.min;
    if (!std::isnan(a.max))
        r.upper = a.max;
    if (r.lower > r.upper)
        std::swap(r.lower, r.upper);
    axis->setRange(r);
}
} // namespace

void QcpChartPainter::configure(QCustomPlot& plot, const PreparedChart& c)
{
    plot.setLocale(displayLocale());
    bool right = false;
    for (const PreparedSeries& s : c.series) {
        QCPAxis* valueAxis = s.rightAxis ? plot.yAxis2 : plot.yAxis;
        right |= s.rightAxis;
        QCPGraph* g = plot.addGraph(plot.xAxis, valueAxis);
        g->setName(s.title);
        g->setPen(QPen(s.color, 1));
        g->setLineStyle(s.stairs ? QCPGraph::lsStepLeft : QCPGraph::lsLine);
        g->setAdaptiveSampling(true);
        const int n = int(std::min(s.x ? s.x->size() : 0, s.y ? s.y->size() : 0));
        QVector<double> keys(n), values(n);
        bool sorted = true;
        for (int i = 0; i < n; ++i) {
            keys[i] = (*s.x)[i];
            values[i] = (*s.y)[i];
            if (i > 0 && keys[i] < keys[i - 1])
                sorted = false;
        }
        g->setData(keys, values, sorted);
    }
    setupAxis(plot.xAxis, c.bottom, true);
    setupAxis(plot.yAxis, c.left, true);
    setupAxis(plot.yAxis2, c.right, right || !c.right.title.isEmpty());
    plot.xAxis->setTickLabelRotation(0);
    plot.rescaleAxes();
    applyRange(plot.xAxis, c.bottom);
    applyRange(plot.yAxis, c.left);
    applyRange(plot.yAxis2, c.right);
    if (!c.title.isEmpty()) {
        plot.plotLayout()->insertRow(0);
        auto* title =
            new QCPTextElement(&plot, c.title, QFont(QStringLiteral("Arial"), 9, QFont::Bold));
        plot.plotLayout()->addElement(0, 0, title);
    }
    plot.legend->setVisible(c.legend);
}

void QcpChartPainter::paint(QPainter& painter, const QRectF& rect, const PreparedChart& chart,
                            double pxPerMm)
{
    // A box without area (from a negative size in a template or a damaged file) shows no
    // chart: played back mirrored, the recorded text made the font engine crash.
    if (!(rect.width() > 0 && rect.height() > 0 && pxPerMm > 0))
        return;
    QPicture picture;
    // Lay the chart out at screen scale and scale the drawing into its box, so labels keep the
    // size they have in the windows whatever the device's resolution.
    const double screenPerMm = picture.logicalDpiX() / 25.4;
    // A chart larger than a wall still lays out at wall size: the drawing is scaled anyway.
    const int w = qRound(qBound(20.0, rect.width() / pxPerMm * screenPerMm, 10000.0));
    const int h = qRound(qBound(20.0, rect.height() / pxPerMm * screenPerMm, 10000.0));
    QCustomPlot plot;
    plot.setGeometry(0, 0, w, h);
    configure(plot, chart);
    if (w < 350) {
        // A small chart (twenty on a page) gets smaller labels and fewer ticks, so they do not
        // run into each other.
        for (QCPAxis* axis : {plot.xAxis, plot.yAxis, plot.yAxis2}) {
            axis->setTickLabelFont(QFont(QStringLiteral("Arial"), 6));
            axis->setLabelFont(QFont(QStringLiteral("Arial"), 6));
            axis->ticker()->setTickCount(w < 220 ? 3 : 4);
            axis->setPadding(1);
            axis->setLabelPadding(1);
        }
        plot.plotLayout()->setMargins(QMargins(1, 1, 1, 1));
        if (auto* title = qobject_cast<QCPTextElement*>(plot.plotLayout()->element(0, 0)))
            title->setFont(QFont(QStringLiteral("Arial"), 7, QFont::Bold));
    }
    {
        QCPPainter qp(&picture);
        qp.setMode(QCPPainter::pmVectorized);
        plot.toPainter(&qp, w, h);
    }
    painter.save();
    painter.translate(rect.topLeft());
    // Playing a picture back scales it by the devices' resolutions; take that out again.
    const double dx =
        painter.device() ? double(picture.logicalDpiX()) / painter.device()->logicalDpiX() : 1;
    const double dy =
        painter.device() ? double(picture.logicalDpiY()) / painter.device()->logicalDpiY() : 1;
    painter.scale(rect.width() / w * dx, rect.height() / h * dy);
    painter.drawPicture(0, 0, picture);
    painter.restore();
}

void QcpChartPainter::installOnce()
{
    static QcpChartPainter painter;
    ReportChartPainter::install(&painter);
}
