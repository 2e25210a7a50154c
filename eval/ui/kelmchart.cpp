/*
 * Implements KelmChart, a QCustomPlot built from a ChartDescription. The constructor creates one
 * FormatTicker per axis and one graph per series, and records each series' y column and a stale
 * flag. Data flows from an OrderColumns source through refreshData and loadSeries into the graphs.
 * rescaleAutomaticAxes then fits each automatic axis, and requestReplot redraws. Replots are held
 * back until the first paint. Wheel or left-drag sets m_timeZoomed, and the time axis then keeps
 * the user's range until resetTimeAxis.
 */
#include "kelmchart.h"

#include "fieldformat.h"
#include "formatticker.h"
#include "ordercolumns.h"

#include <QCoreApplication>
#include <QMenu>
#include <QToolTip>
#include <algorithm>
#include <cmath>

namespace
{

QPen dottedGrid()
{
    // A zero-width pen is cosmetic, so the dotted grid stays one pixel wide at any zoom.
    return QPen(QColor(140, 140, 140), 0, Qt::DotLine);
}

} // namespace

KelmChart::KelmChart(const ChartDescription& d, QWidget* parent)
    : QCustomPlot(parent), m_description(d)
{
    // QCustomPlot queues a replot of its own; the first paint draws the chart (see paintEvent).
    QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
    setObjectName(d.name);
    setNoAntialiasingOnDrag(true);
    setPlottingHint(QCP::phCacheLabels, true);
    // The new row 0 above the axis rect holds the title element.
    plotLayout()->insertRow(0);
    m_title = new QCPTextElement(this, d.title, QFont(font().family(), 9, QFont::Bold));
    plotLayout()->addElement(0, 0, m_title);
    plotLayout()->setRowSpacing(0);
    axisRect()->setMinimumMargins(QMargins(2, 2, 2, 2));

    const std::array<std::pair<AxisSide, const AxisDescription*>, 3> axes = {
        {{AxisSide::Left, &d.left}, {AxisSide::Right, &d.right}, {AxisSide::Bottom, &d.bottom}}};
    for (const auto& [side, desc] : axes) {
        // The axis and m_tickers share the ticker, so ticker() can later change its format and
        // increment in place.
        m_tickers[size_t(side)] = QSharedPointer<FormatTicker>::create(desc->format);
        QCPAxis* a = axis(side);
        a->setTicker(m_tickers[size_t(side)]);
        a->setVisible(desc->visible);
        a->setTickLabels(desc->visible);
        a->grid()->setPen(dottedGrid());
        a->grid()->setVisible(desc->dottedGrid);
        a->setTickLabelRotation(desc->labelsTurned ? 90 : 0);
        AxisExtras& e = extras(side);
        e.title = desc->title;
        e.titleVisible = desc->titleVisible;
        a->setLabel(desc->titleVisible ? desc->title : QString());
        a->setLabelPadding(1);
    }
    // Only the time axis starts automatic. The left and right axes keep the fixed 0..100 range
    // until setAxisSettings changes them.
    extras(AxisSide::Bottom).automatic = true;
    axis(AxisSide::Bottom)->setRange(0, 1);
    axis(AxisSide::Left)->setRange(0, 100);
    axis(AxisSide::Right)->setRange(0, 100);

    for (const SeriesDescription& s : d.series) {
        // Right-side series plot against yAxis2, all others against yAxis, and every series shares
        // the time axis.
        QCPGraph* g = addGraph(xAxis, s.axis == AxisSide::Right ? yAxis2 : yAxis);
        g->setName(s.title);
        g->setPen(QPen(s.colour, 1));
        g->setLineStyle(s.stairs ? QCPGraph::lsStepLeft : QCPGraph::lsLine);
        g->setScatterStyle(QCPScatterStyle::ssNone);
        g->setAdaptiveSampling(true);
        // m_columns and m_stale stay parallel to the graph indices. A new series starts stale, so
        // the first refresh reads it.
        m_columns << s.yColumn;
        m_stale.push_back(true);
    }
    legend->setVisible(d.legend);
    legend->setFont(QFont(font().family(), 8));

    // Drag and wheel move only the time axis. The value axes change only through rescaling or axis
    // settings.
    setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    axisRect()->setRangeDrag(Qt::Horizontal);
    axisRect()->setRangeZoom(Qt::Horizontal);
    axisRect()->setRangeZoomAxes(xAxis, nullptr);
    axisRect()->setRangeDragAxes(xAxis, nullptr);
    setMouseTracking(true);
    setContextMenuPolicy(Qt::CustomContextMenu);

    connect(this, &QCustomPlot::axisClick, this,
            [this](QCPAxis* a, QCPAxis::SelectablePart, QMouseEvent* e) {
                emit axisClicked(this, a, e);
            });
}

void KelmChart::requestReplot()
{
    // Before its first paint the paint draws the chart: a window full of charts would
    // otherwise draw each one several times while it is set up and laid out.
    if (m_painted)
        replot(rpQueuedReplot);
}

void KelmChart::resizeEvent(QResizeEvent* event)
{
    // Before the first paint only the viewport follows the new size. The base resize handling,
    // which would trigger a replot, is skipped.
    if (!m_painted) {
        setViewport(rect());
        return;
    }
    QCustomPlot::resizeEvent(event);
}

void KelmChart::paintEvent(QPaintEvent* event)
{
    // The first paint enables later replots and lays out and draws the whole chart once.
    if (!m_painted) {
        m_painted = true;
        replot(rpQueuedRefresh);
    }
    QCustomPlot::paintEvent(event);
}

QString KelmChart::title() const
{
    return m_title->text();
}

void KelmChart::setTitle(const QString& title)
{
    m_title->setText(title);
    requestReplot();
}

bool KelmChart::legendShown() const
{
    return legend->visible();
}

void KelmChart::setLegendShown(bool on)
{
    legend->setVisible(on);
    requestReplot();
}

bool KelmChart::seriesActive(int index) const
{
    const QCPGraph* g = graph(index);
    return g && g->visible();
}

void KelmChart::setSeriesActive(int index, bool on)
{
    QCPGraph* g = graph(index);
    // Nothing happens when the graph is missing or already in the requested state.
    if (!g || g->visible() == on)
        return;
    g->setVisible(on);
    // A series switched on reads data only if it went stale while hidden and the chart is enabled.
    // Otherwise it stays stale for the next refreshData.
    if (on && m_stale[size_t(index)] && m_enabled)
        loadSeries(index);
    rescaleAutomaticAxes();
    requestReplot();
}

void KelmChart::setSeriesColumn(int index, const QString& yColumn)
{
    // An out-of-range index or an unchanged column is ignored. Otherwise the series goes stale and
    // reloads only if it is visible in an enabled chart.
    if (index < 0 || index >= m_columns.size() || m_columns[index] == yColumn)
        return;
    m_columns[index] = yColumn;
    m_stale[size_t(index)] = true;
    if (m_enabled && seriesActive(index))
        loadSeries(index);
    requestReplot();
}

QString KelmChart::seriesTitle(int index) const
{
    return graph(index) ? graph(index)->name() : QString();
}

QColor KelmChart::seriesColour(int index) const
{
    return graph(index) ? graph(index)->pen().color() : QColor();
}

void KelmChart::setSeriesColour(int index, const QColor& colour)
{
    if (QCPGraph* g = graph(index)) {
        QPen p = g->pen();
        p.setColor(colour);
        g->setPen(p);
        requestReplot();
    }
}

double KelmChart::seriesWidth(int index) const
{
    return graph(index) ? graph(index)->pen().widthF() : 0;
}

void KelmChart::setSeriesWidth(int index, double width)
{
    if (QCPGraph* g = graph(index)) {
        QPen p = g->pen();
        p.setWidthF(width);
        g->setPen(p);
        requestReplot();
    }
}

void KelmChart::setSeriesStairs(int index, bool on)
{
    if (QCPGraph* g = graph(index))
        g->setLineStyle(on ? QCPGraph::lsStepLeft : QCPGraph::lsLine);
}

bool KelmChart::seriesStairs(int index) const
{
    return graph(index) && graph(index)->lineStyle() == QCPGraph::lsStepLeft;
}

void KelmChart::setSource(const OrderColumns* source)
{
    m_source = source;
    refreshData();
}

void KelmChart::setChartEnabled(bool on, bool refresh)
{
    if (m_enabled == on)
        return;
    m_enabled = on;
    if (on && refresh)
        refreshData();
}

void KelmChart::refreshData()
{
    // Every flag goes stale first. Hidden series keep the flag and load when setSeriesActive
    // switches them on, and a disabled chart loads on its next enabling refresh.
    for (size_t i = 0; i < m_stale.size(); ++i)
        m_stale[i] = true;
    if (!m_enabled)
        return;
    for (int i = 0; i < graphCount(); ++i) {
        if (seriesActive(i))
            loadSeries(i);
        else
            graph(i)->data()->clear(); // read when switched on
    }
    rescaleAutomaticAxes();
    requestReplot();
}

void KelmChart::loadSeries(int index)
{
    QCPGraph* g = graph(index);
    // The flag is cleared up front, so a chart without a source counts as loaded, with an empty
    // graph.
    m_stale[size_t(index)] = false;
    if (!m_source) {
        g->data()->clear();
        return;
    }
    // The shared time column is paired with the series column row by row, and the x array decides
    // how many points there are.
    const std::vector<double>& x = m_source->column(ChartSetup::xColumn());
    const std::vector<double>& y = m_source->column(m_columns[index]);
    QVector<QCPGraphData> points;
    // An empty y column yields no points at all, rather than a row of NaN values.
    if (!y.empty()) {
        points.reserve(int(x.size()));
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // A NULL value stays in as NaN so the line shows a gap; a record without a time
        // cannot be placed and is left out.
        for (size_t r = 0; r < x.size(); ++r) {
            // A y array shorter than x is padded with NaN. For example, 5 times and 3 values give
            // 5 points, the last 2 drawn as gaps.
            if (!std::isnan(x[r]))
                points.append(QCPGraphData(x[r], r < y.size() ? y[r] : nan));
        }
    }
    // Reporting whether the keys already ascend lets the data container skip its own sort when the
    // time column is in order.
    const bool sorted = std::is_sorted(points.cbegin(), points.cend(), qcpLessThanSortKey<QCPGraphData>);
    g->data()->set(points, sorted);
}

QCPAxis* KelmChart::axis(AxisSide side) const
{
    switch (side) {
    case AxisSide::Left:
        return yAxis;
    case AxisSide::Right:
        return yAxis2;
    case AxisSide::Bottom:
        return xAxis;
    }
    // Fallback after the switch, for a value outside the three enumerators.
    return yAxis;
}

AxisSide KelmChart::sideOf(const QCPAxis* a) const
{
    // Any pointer other than yAxis2 and xAxis, including null, counts as Left.
    if (a == yAxis2)
        return AxisSide::Right;
    if (a == xAxis)
        return AxisSide::Bottom;
    return AxisSide::Left;
}

FormatTicker* KelmChart::ticker(AxisSide side) const
{
    return m_tickers[size_t(side)].data();
}

AxisSettings KelmChart::axisSettings(AxisSide side) const
{
    const QCPAxis* a = axis(side);
    AxisSettings s;
    s.title = extras(side).title;
    s.titleVisible = extras(side).titleVisible;
    // minimum and maximum are read from the live range. For an automatic or zoomed axis they are
    // what is shown now, not stored limits.
    s.minimum = a->range().lower;
    s.maximum = a->range().upper;
    s.automatic = extras(side).automatic;
    s.increment = ticker(side)->increment();
    s.format = ticker(side)->format();
    s.grid = a->grid()->visible();
    s.labelsTurned = a->tickLabelRotation() != 0;
    s.visible = a->visible();
    return s;
}

void KelmChart::setAxisSettings(AxisSide side, const AxisSettings& s)
{
    QCPAxis* a = axis(side);
    AxisExtras& e = extras(side);
    e.title = s.title;
    e.titleVisible = s.titleVisible;
    e.automatic = s.automatic;
    a->setLabel(s.titleVisible ? s.title : QString());
    ticker(side)->setIncrement(s.increment);
    ticker(side)->setFormat(s.format);
    a->grid()->setVisible(s.grid);
    a->setTickLabelRotation(s.labelsTurned ? 90 : 0);
    a->setVisible(s.visible);
    a->setTickLabels(s.visible);
    // An automatic axis refits to its data. A fixed one accepts its limits in either order, so
    // minimum 50 and maximum 10 give the range 10..50.
    if (s.automatic)
        rescaleAutomatic(side);
    else
        a->setRange(std::min(s.minimum, s.maximum), std::max(s.minimum, s.maximum));
    requestReplot();
}

void KelmChart::rescaleAutomatic(AxisSide side)
{
    // A zoomed or panned time axis keeps the user's range until resetTimeAxis clears the flag.
    if (side == AxisSide::Bottom && m_timeZoomed)
        return;
    QCPAxis* a = axis(side);
    bool found = false;
    QCPRange range;
    for (int i = 0; i < graphCount(); ++i) {
        QCPGraph* g = graph(i);
        // The time axis fits the keys of all visible graphs, while a value axis fits only the
        // graphs plotted against it.
        if (!g->visible() || (side != AxisSide::Bottom && g->valueAxis() != a))
            continue;
        bool ok = false;
        const QCPRange r = side == AxisSide::Bottom ? g->getKeyRange(ok) : g->getValueRange(ok);
        if (!ok)
            continue;
        // Takes the union of the ranges, so 0..4 and 2..9 give 0..9.
        range = found ? QCPRange(std::min(range.lower, r.lower), std::max(range.upper, r.upper)) : r;
        found = true;
    }
    // When no visible graph has data, the axis is left untouched.
    if (!found)
        return;
    // A flat range gets a span: every value at 20 becomes 19..21.
    if (range.size() == 0) {
        range.lower -= 1;
        range.upper += 1;
    }
    a->setRange(range);
}

double KelmChart::automaticIncrement(AxisSide side)
{
    // Returns the step the ticker would choose for the current range, ignoring any fixed
    // increment.
    return ticker(side)->automaticStep(axis(side)->range());
}

void KelmChart::rescaleAutomaticAxes()
{
    for (AxisSide side : {AxisSide::Left, AxisSide::Right, AxisSide::Bottom}) {
        if (extras(side).automatic)
            rescaleAutomatic(side);
    }
}

void KelmChart::copyChartSettings(const KelmChart& from)
{
    legend->setVisible(from.legendShown());
    // Going through setAxisSettings makes each axis refit or take the copied range, and replot.
    for (AxisSide side : {AxisSide::Left, AxisSide::Right, AxisSide::Bottom})
        setAxisSettings(side, from.axisSettings(side));
}

void KelmChart::resetTimeAxis()
{
    m_timeZoomed = false;
    if (extras(AxisSide::Bottom).automatic)
        rescaleAutomatic(AxisSide::Bottom);
    requestReplot();
}

QString KelmChart::readOut(const QPoint& pos) const
{
    if (!axisRect()->rect().contains(pos))
        return QString();
    // Only points within 12 pixels of the cursor count. best shrinks to the nearest hit across all
    // graphs, so the closest series wins.
    double best = 12; // pixels
    QString text;
    for (int i = 0; i < graphCount(); ++i) {
        const QCPGraph* g = graph(i);
        if (!g->visible() || g->data()->isEmpty())
            continue;
        const double key = xAxis->pixelToCoord(pos.x());
        // findBegin without expansion gives the first point at or after the key. Only it and its
        // direct neighbours are checked.
        auto it = g->data()->findBegin(key, false);
        for (auto c = it == g->data()->constBegin() ? it : it - 1;
             c != g->data()->constEnd() && c <= it + 1; ++c) {
            if (std::isnan(c->value))
                continue;
            const double dx = xAxis->coordToPixel(c->key) - pos.x();
            const double dy = g->valueAxis()->coordToPixel(c->value) - pos.y();
            const double dist = std::hypot(dx, dy);
            if (dist < best) {
                best = dist;
                // Right-axis series are labelled in °C. Left-axis series take the left axis title
                // as their unit.
                const QString unit = g->valueAxis() == yAxis2 ? QStringLiteral("°C")
                                                               : axisSettings(AxisSide::Left).title;
                QString who = g->name();
                if (!m_description.label.isEmpty())
                    who += QLatin1Char(' ') + m_description.label;
                text = FieldFormat::format(c->key, QStringLiteral("0.00")) + QStringLiteral(" h  ") +
                       who + QStringLiteral(": ") +
                       FieldFormat::format(c->value, QStringLiteral("0.0")) + QLatin1Char(' ') + unit;
            }
        }
    }
    return text;
}

QMenu* KelmChart::addChartMenu(QWidget* owner, std::function<void()> edit)
{
    auto* menu = new QMenu(owner);
    menu->setObjectName(QStringLiteral("PopupMenu1"));
    // Bearbeiten runs with owner as the context object, and owner also parents the menu, so both
    // end with owner.
    menu->addAction(QStringLiteral("Bearbeiten"), owner, std::move(edit));
    menu->addAction(QStringLiteral("Zeitachse zurücksetzen"), this, &KelmChart::resetTimeAxis);
    // The menu is the connection context, so the right-click popup stops once the menu is gone.
    connect(this, &QWidget::customContextMenuRequested, menu,
            [this, menu](const QPoint& p) { menu->exec(mapToGlobal(p)); });
    return menu;
}

bool KelmChart::isVerticalAxisClick(KelmChart* chart, QCPAxis* axis, QMouseEvent* event)
{
    // A null chart, axis or event gives false, as does any button other than the left one or a
    // click on the time axis.
    return chart && axis && event && event->button() == Qt::LeftButton &&
           (axis == chart->yAxis || axis == chart->yAxis2);
}

void KelmChart::mouseDoubleClickEvent(QMouseEvent* event)
{
    QCustomPlot::mouseDoubleClickEvent(event);
    // Emitted after QCustomPlot has handled the double click, and only for the left button.
    if (event->button() == Qt::LeftButton)
        emit chartDoubleClicked(this);
}

void KelmChart::mouseMoveEvent(QMouseEvent* event)
{
    QCustomPlot::mouseMoveEvent(event);
    // Any left-button movement counts as panning, because range drag is enabled on the time axis.
    if (event->buttons() & Qt::LeftButton)
        m_timeZoomed = true; // dragging pans the time axis
    // While a button is held no tooltip is updated, so read-outs appear only on plain hover.
    if (event->buttons() != Qt::NoButton)
        return;
    const QString text = readOut(event->pos());
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(event->globalPosition().toPoint(), text, this);
}

void KelmChart::wheelEvent(QWheelEvent* event)
{
    // The flag is set before the base class zooms, so automatic rescaling leaves the zoomed range
    // alone.
    m_timeZoomed = true;
    QCustomPlot::wheelEvent(event);
}
