#pragma once
// Draws a report chart with QCustomPlot through a QCPPainter, recorded as vector drawing and
// scaled into the chart's box on the page, so preview, print and PDF show the same chart.
#include "pagerenderer.h"

class QCustomPlot;

class QcpChartPainter : public ReportChartPainter
{
public:
    void paint(QPainter& painter, const QRectF& rect, const PreparedChart& chart,
               double pxPerMm) override;
    // Sets up a plot for a chart: series, axes, ranges, grids, title (used by the benchmark too).
    static void configure(QCustomPlot& plot, const PreparedChart& chart);
    // Installs one painter for the whole process.
    static void installOnce();
};
