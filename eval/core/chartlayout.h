#pragma once
// Layout arithmetic of the evaluation windows, kept free of widgets.
#include <QPoint>
#include <QRect>
#include <QSize>

class ChartLayout
{
public:
    // Geometry of the position chart at `index` of ChartSetup::positionLabels() in a chart
    // panel of the given client size: five columns, four rows, integer division throughout.
    static QRect positionChartRect(int index, const QSize& panel);
    // Top-left corner of the axis window for a click at `click` (screen coordinates) on a
    // left or right axis, kept 20 pixels above the bottom of the work area.
    static QPoint axisWindowPosition(const QPoint& click, bool rightAxis, const QSize& window,
                                     const QRect& workArea);
};
