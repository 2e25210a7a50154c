#pragma once
// One chart of the evaluation program, built from its description: line series over the
// order's column arrays (each series gets its points once per reload, never row by row),
// three axes with the suite's label formats, an automatic-or-fixed range per axis, a time axis
// that zooms with the wheel and pans by dragging, and a read-out of the point under the mouse.
#include "chartsetup.h"

#include <qcustomplot.h>
#include <array>
#include <functional>

class FormatTicker;
struct OrderColumns;

struct AxisSettings {
    QString title;
    bool titleVisible = true;
    double minimum = 0;
    double maximum = 0;
    bool automatic = false;
    double increment = 0; // 0: the chart chooses
    QString format;
    bool grid = false;
    bool labelsTurned = false;
    bool visible = true;
};

class KelmChart : public QCustomPlot
{
    Q_OBJECT
public:
    explicit KelmChart(const ChartDescription& description, QWidget* parent = nullptr);

    const ChartDescription& description() const { return m_description; }
    QString label() const { return m_description.label; }

    QString title() const;
    void setTitle(const QString& title);
    bool legendShown() const;
    void setLegendShown(bool on);

    int seriesCount() const { return graphCount(); }
    QCPGraph* series(int index) const { return graph(index); }
    bool seriesActive(int index) const;
    void setSeriesActive(int index, bool on);
    QString seriesColumn(int index) const { return m_columns.value(index); }
    void setSeriesColumn(int index, const QString& yColumn);
    QString seriesTitle(int index) const;
    QColor seriesColour(int index) const;
    void setSeriesColour(int index, const QColor& colour);
    double seriesWidth(int index) const;
    void setSeriesWidth(int index, double width);
    void setSeriesStairs(int index, bool on);
    bool seriesStairs(int index) const;

    // The records the series read; nullptr detaches the chart.
    void setSource(const OrderColumns* source);
    const OrderColumns* source() const { return m_source; }
    // A disabled chart does not follow its source until it is enabled again; enabling reads
    // the source unless `refresh` is false (then the next refreshData() does).
    void setChartEnabled(bool on, bool refresh = true);
    bool chartEnabled() const { return m_enabled; }
    // Re-reads every series from the source (the active ones now, the others when switched on).
    void refreshData();

    QCPAxis* axis(AxisSide side) const;
    AxisSide sideOf(const QCPAxis* axis) const;
    AxisSettings axisSettings(AxisSide side) const;
    void setAxisSettings(AxisSide side, const AxisSettings& settings);
    // Range and the chart's own increment for an automatic axis, from the active series.
    void rescaleAutomatic(AxisSide side);
    double automaticIncrement(AxisSide side);
    // Chart-level settings (legend, axes) of another chart; not its series or title.
    void copyChartSettings(const KelmChart& from);
    // The time axis back to its automatic or fixed range after zooming or panning.
    void resetTimeAxis();
    bool timeAxisZoomed() const { return m_timeZoomed; }

    // What the mouse points at: "<hours> h  <series> <device>: <value>", empty when nothing near.
    QString readOut(const QPoint& pos) const;

    // The context menu of a single chart window: "Bearbeiten" runs `edit`, and the way back
    // to the time axis's own range.
    QMenu* addChartMenu(QWidget* owner, std::function<void()> edit);

    // Left-button click on the left or right axis: the clicks that open the axis window.
    static bool isVerticalAxisClick(KelmChart* chart, QCPAxis* axis, QMouseEvent* event);

signals:
    void axisClicked(KelmChart* chart, QCPAxis* axis, QMouseEvent* event);
    void chartDoubleClicked(KelmChart* chart);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    struct AxisExtras {
        QString title;
        bool titleVisible = true;
        bool automatic = false;
    };
    FormatTicker* ticker(AxisSide side) const;
    AxisExtras& extras(AxisSide side) { return m_extras[size_t(side)]; }
    const AxisExtras& extras(AxisSide side) const { return m_extras[size_t(side)]; }
    void loadSeries(int index);
    void rescaleAutomaticAxes();
    void requestReplot();

    ChartDescription m_description;
    QCPTextElement* m_title = nullptr;
    std::array<AxisExtras, 3> m_extras;
    std::array<QSharedPointer<FormatTicker>, 3> m_tickers;
    QStringList m_columns;
    std::vector<bool> m_stale;
    const OrderColumns* m_source = nullptr;
    bool m_enabled = true;
    bool m_timeZoomed = false;
    bool m_painted = false;
};
