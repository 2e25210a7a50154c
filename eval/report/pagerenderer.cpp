/*
 * Draws one prepared page onto any QPainter by mapping item rectangles from millimetres to device
 * units, and writes a whole report to PDF by running that same drawing once per page on a
 * QPdfWriter. Text heights are measured on a fixed 1200 dpi image, so layout does not depend on a
 * screen. Charts go to whatever painter was installed through ReportChartPainter, with a framed
 * title drawn when none is.
 */
#include "pagerenderer.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>

namespace
{
// Set by install and read by installed; the pointer is stored as given, never deleted here, and
// stays null until something is installed.
ReportChartPainter* g_chartPainter = nullptr;

constexpr double MeasureDpi = 1200;

int textFlags(const PreparedStyle& st)
{
    int flags = int(st.align);
    if (st.wordWrap)
        flags |= Qt::TextWordWrap;
    return flags;
}

// frameLines is a bit set: 1 left, 2 top, 4 right, 8 bottom. For example, 5 draws only the left
// and right edges. The pen width is converted from mm with k and never goes negative.
void drawFrame(QPainter& p, const QRectF& r, const PreparedStyle& st, double k)
{
    if (!st.frameLines)
        return;
    QPen pen(st.frameColor, qMax(0.0, st.frameWidth * k));
    pen.setCapStyle(Qt::SquareCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    if (st.frameLines & 1)
        p.drawLine(r.topLeft(), r.bottomLeft());
    if (st.frameLines & 2)
        p.drawLine(r.topLeft(), r.topRight());
    if (st.frameLines & 4)
        p.drawLine(r.topRight(), r.bottomRight());
    if (st.frameLines & 8)
        p.drawLine(r.bottomLeft(), r.bottomRight());
}

void drawChartFallback(QPainter& p, const QRectF& r, const PreparedChart& c)
{
    p.setPen(QPen(Qt::gray, 0));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
    p.drawText(r, Qt::AlignCenter, c.title.isEmpty() ? QStringLiteral("Diagramm") : c.title);
}
} // namespace

void ReportChartPainter::install(ReportChartPainter* painter)
{
    g_chartPainter = painter;
}
ReportChartPainter* ReportChartPainter::installed()
{
    return g_chartPainter;
}

QFont reportFont(const PreparedStyle& st)
{
    QFont f(st.fontFamily);
    f.setPointSizeF(st.fontSize);
    f.setBold(st.bold);
    f.setItalic(st.italic);
    f.setUnderline(st.underline);
    return f;
}

double measureTextHeight(const PreparedStyle& st, double widthMm, const QString& text)
{
    // Created once on the first call and reused; its dots per metre are set so font metrics come
    // out at 1200 dpi, about 47.24 units per mm.
    static QImage device = [] {
        QImage img(1, 1, QImage::Format_ARGB32);
        img.setDotsPerMeterX(int(MeasureDpi / 0.0254 + 0.5));
        img.setDotsPerMeterY(int(MeasureDpi / 0.0254 + 0.5));
        return img;
    }();
    const double k = MeasureDpi / 25.4;
    QFontMetricsF fm(reportFont(st), &device);
    // Padding is taken off both sides and the height is left unbounded, so wrapping alone decides
    // it. A 50 mm box is (50 − 1) × 47.24 ≈ 2315 units wide. A measured height of 236 units
    // returns 236 / 47.24 + 1 ≈ 6 mm. Empty text is measured as a space, so it still gets one
    // line.
    const double inner = qMax(1.0, (widthMm - 2 * TextPaddingMm) * k);
    const QRectF r = fm.boundingRect(QRectF(0, 0, inner, 1e9), textFlags(st),
                                     text.isEmpty() ? QStringLiteral(" ") : text);
    return r.height() / k + 2 * TextPaddingMm;
}

void renderReportPage(QPainter& p, const PreparedReport& report, int pageIndex,
                      const QRectF& target, const QString& highlight)
{
    if (pageIndex < 0 || pageIndex >= report.pageCount())
        return;
    const PreparedPage& page = report.pages[pageIndex];
    const double k = target.width() / page.width; // device units per mm
    // Falls back to 96 dpi when the painter has no device. The font factor below is k·25.4/dpi.
    // With k = 4 (a 210 mm page drawn 840 units wide) and 96 dpi, a 10 pt font is set at about
    // 10.6 pt. With k = 1200/25.4 on a device reporting 1200 dpi, the factor is exactly 1.
    const double dpi = p.device() ? p.device()->logicalDpiY() : 96;
    // Fonts are given in points of the page; scale them to this device's resolution and zoom.
    const double fontScale = k * 25.4 / dpi;
    auto map = [&](const QRectF& r) {
        return QRectF(target.left() + r.left() * k, target.top() + r.top() * k, r.width() * k,
                      r.height() * k);
    };
    // The default style, used for any item whose style index lies outside the report's table.
    static const PreparedStyle plain;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.fillRect(target, Qt::white);
    p.setClipRect(target);
    for (const PreparedItem& it : page.items) {
        const PreparedStyle& st =
            it.style >= 0 && it.style < report.styles.size() ? report.styles[it.style] : plain;
        const QRectF r = map(it.rect);
        switch (it.kind) {
        case PreparedItem::Kind::Text: {
            if (st.fillColor.isValid())
                p.fillRect(r, st.fillColor);
            // The find highlight goes over the fill but under the text, and matching ignores case.
            if (!highlight.isEmpty() && it.text.contains(highlight, Qt::CaseInsensitive))
                p.fillRect(r, QColor(255, 230, 0, 120));
            QFont f = reportFont(st);
            f.setPointSizeF(st.fontSize * fontScale);
            p.setFont(f);
            p.setPen(st.textColor);
            const double pad = TextPaddingMm * k;
            p.drawText(r.adjusted(pad, pad, -pad, -pad), textFlags(st), it.text);
            drawFrame(p, r, st, k);
            break;
        }
        case PreparedItem::Kind::Line: {
            QPen pen(st.frameColor, qMax(0.0, st.frameWidth * k));
            p.setPen(pen);
            // A line runs corner to corner of its rectangle, so a horizontal line is a rectangle
            // of zero height.
            p.drawLine(r.topLeft(), r.bottomRight());
            break;
        }
        case PreparedItem::Kind::Rect:
            if (st.fillColor.isValid())
                p.fillRect(r, st.fillColor);
            drawFrame(p, r, st, k);
            break;
        case PreparedItem::Kind::Picture:
            if (it.ref >= 0 && it.ref < report.pictures.size()) {
                const QImage& img = report.pictures[it.ref];
                // Keep the picture's proportions inside its box.
                QSizeF s = img.size();
                // Scaled up or down to fit while keeping its proportions, then placed at the box's
                // top-left corner, so any spare space is on the right or at the bottom.
                s.scale(r.size(), Qt::KeepAspectRatio);
                p.drawImage(QRectF(r.topLeft(), s), img);
            }
            drawFrame(p, r, st, k);
            break;
        case PreparedItem::Kind::Chart:
            if (it.ref >= 0 && it.ref < report.charts.size()) {
                // The extra save and the intersecting clip keep the chart painter inside the
                // item's box and undo whatever painter state it changes.
                p.save();
                p.setClipRect(r, Qt::IntersectClip);
                if (ReportChartPainter* cp = ReportChartPainter::installed())
                    cp->paint(p, r, report.charts[it.ref], k);
                else
                    drawChartFallback(p, r, report.charts[it.ref]);
                p.restore();
            }
            if (!highlight.isEmpty() && it.ref >= 0 && it.ref < report.charts.size() &&
                report.charts[it.ref].title.contains(highlight, Qt::CaseInsensitive))
                p.fillRect(r, QColor(255, 230, 0, 60));
            drawFrame(p, r, st, k);
            break;
        }
    }
    p.restore();
}

bool exportReportPdf(const PreparedReport& report, const QString& path, QString& error,
                     const QString& title)
{
    const QString target = QFileInfo(path).absoluteFilePath();
    // QSaveFile writes to a separate file and replaces the target only on commit, so a failed
    // export leaves any existing file as it was.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly)) {
        error = QStringLiteral("PDF-Datei %1 kann nicht geschrieben werden: %2")
                    .arg(target, file.errorString());
        return false;
    }
    {
        // The writer and painter live in this inner block, so both are finished and gone before
        // commit moves the file over the target.
        QPdfWriter writer(&file);
        writer.setResolution(int(MeasureDpi));
        writer.setCreator(QStringLiteral("KELM 412 Auswertung"));
        writer.setTitle(title);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        auto sizeOf = [](const PreparedPage& pg) {
            return QPageSize(QSizeF(pg.width, pg.height), QPageSize::Millimeter, QString(),
                             QPageSize::ExactMatch);
        };
        if (!report.pages.isEmpty())
            writer.setPageSize(sizeOf(report.pages[0]));
        QPainter painter;
        if (!painter.begin(&writer)) {
            error = QStringLiteral("PDF-Datei %1 kann nicht geschrieben werden").arg(target);
            file.cancelWriting();
            return false;
        }
        for (int i = 0; i < report.pageCount(); ++i) {
            if (i > 0) {
                // Each later page gets its own size before newPage, so pages of different sizes
                // can follow one another.
                writer.setPageSize(sizeOf(report.pages[i]));
                writer.newPage();
            }
            // At 1200 dpi a 210 × 297 mm page becomes about 9921 × 14031 units, so
            // renderReportPage's k comes out as 47.24 per mm.
            const double k = MeasureDpi / 25.4;
            renderReportPage(painter, report, i,
                             QRectF(0, 0, report.pages[i].width * k, report.pages[i].height * k));
        }
        painter.end();
    }
    if (!file.commit()) {
        error = QStringLiteral("PDF-Datei %1 kann nicht geschrieben werden: %2")
                    .arg(target, file.errorString());
        return false;
    }
    return true;
}
