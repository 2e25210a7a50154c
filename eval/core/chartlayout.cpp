/*
 * Computes the position chart grid and the axis window's placement from plain sizes and points, so
 * layout needs no widgets.
 */
#include "chartlayout.h"

QRect ChartLayout::positionChartRect(int index, const QSize& panel)
{
    const int w = panel.width() / 5;
    const int h = panel.height() / 4;
    const int h2 = panel.height() / 2;
    const int tops[4] = {1, h + 1, h2 + 1, h2 + 1 + h};
    // Example: a 500x400 panel gives w 100, h 100 and h2 200. Index 12 lands in row 2 (top 201)
    // and column 2 (left 201). The & 3 keeps the row in 0 to 3.
    const int top = tops[(index / 5) & 3];
    const int col = index % 5;
    return QRect(col * w + 1, top, w, h);
}

QPoint ChartLayout::axisWindowPosition(const QPoint& click, bool rightAxis, const QSize& window,
                                       const QRect& workArea)
{
    const int left = rightAxis ? click.x() - window.width() - 10 : click.x() + 20;
    int top = click.y();
    // Work area bottom() plus 1 is the first row below it. Subtracting 20 and the window height
    // keeps the window's bottom edge 20 pixels above that row.
    const int lowest = workArea.bottom() + 1 - 20 - window.height();
    if (top > lowest)
        top = lowest;
    return QPoint(left, top);
}
