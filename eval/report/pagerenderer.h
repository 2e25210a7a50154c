#pragma once
// The one page rendering function: preview, printing and PDF all draw pages through it, so
// they agree. Charts go through the installed chart painter (QCustomPlot in the programs).
#include "preparedreport.h"

#include <QPainter>

class ReportChartPainter
{
public:
    virtual ~ReportChartPainter() = default;
    // rect in device units; pxPerMm gives the scale of the page on the device.
    virtual void paint(QPainter& painter, const QRectF& rect, const PreparedChart& chart,
                       double pxPerMm) = 0;

    static void install(ReportChartPainter* painter); // not owned
    static ReportChartPainter* installed();
};

// Inner distance between a text box's edge and its text.
constexpr double TextPaddingMm = 0.5;

// Draws page pageIndex into target (device units), scaled to fit its width. Text containing
// highlight is marked (the preview's find).
void renderReportPage(QPainter& painter, const PreparedReport& report, int pageIndex,
                      const QRectF& target, const QString& highlight = QString());
// Height in mm the text needs inside a box of the given width.
double measureTextHeight(const PreparedStyle& style, double widthMm, const QString& text);
QFont reportFont(const PreparedStyle& style);

// Every page into a PDF file (QPdfWriter), written beside and moved over the target at the end.
bool exportReportPdf(const PreparedReport& report, const QString& path, QString& error,
                     const QString& title = QString());
