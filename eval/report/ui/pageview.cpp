/*
 * Shows one prepared page at the screen's logical DPI times the zoom. Each setter re-derives the
 * widget size from sizeHint so a surrounding scroll area follows it. Painting hands the whole
 * widget rectangle and the search text to the page renderer, then outlines the page.
 */
#include "pageview.h"

#include "pagerenderer.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScreen>

PageView::PageView(QWidget* parent) : QWidget(parent) {}

void PageView::setReport(const PreparedReport* report)
{
    m_report = report;
    m_page = 0;
    updateGeometry();
    resize(sizeHint());
    update();
}

void PageView::setPage(int page)
{
    m_page = page;
    resize(sizeHint());
    update();
}

void PageView::setZoom(double zoom)
{
    m_zoom = qBound(0.1, zoom, 8.0);
    resize(sizeHint());
    update();
}

void PageView::setHighlight(const QString& text)
{
    m_highlight = text;
    update();
}

QSizeF PageView::pageSizeMm() const
{
    // Without a report, or with a page outside the report, the size falls back to 210 × 297 mm.
    if (!m_report || m_page < 0 || m_page >= m_report->pageCount())
        return QSizeF(210, 297);
    return QSizeF(m_report->pages[m_page].width, m_report->pages[m_page].height);
}

QSize PageView::sizeHint() const
{
    // At 96 dpi and zoom 1, a 210 mm width gives 96 / 25.4 × 210 ≈ 794 px.
    const double pxPerMm = logicalDpiX() / 25.4 * m_zoom;
    const QSizeF mm = pageSizeMm();
    return QSize(qRound(mm.width() * pxPerMm), qRound(mm.height() * pxPerMm));
}

void PageView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (!m_report)
        return;
    renderReportPage(p, *m_report, m_page, QRectF(QPointF(0, 0), QSizeF(sizeHint())), m_highlight);
    p.setPen(Qt::darkGray);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
