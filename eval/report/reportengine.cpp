/*
 * Turns a report template into prepared pages. prepare resets the output and its caches, then
 * splits each page definition into title, header, footer, summary and data bands. Data bands run
 * over their datasets' rows, and emitBand moves a vertical cursor, breaking to a new page when the
 * next band would reach the space kept for the footer. Evaluated texts become items, while styles,
 * pictures and charts go into indexed tables of the output, and each problem becomes a
 * deduplicated message. Finally the total-pages marker in texts is replaced by the page count, and
 * datasets opened for the report are closed.
 */
#include "reportengine.h"

#include "pagerenderer.h"

#include <QBuffer>
#include <QImageReader>
#include <cmath>

PreparedReport ReportEngine::prepare(const ReportTemplate& tmpl)
{
    // One engine can prepare several reports, so the output and the style and picture caches,
    // keyed by object addresses of the template in use, start empty each time.
    m_out = PreparedReport();
    m_styles.clear();
    m_pictures.clear();
    m_ctx.setTotalPages(0);
    for (const ReportPageDef& page : tmpl.pages)
        preparePage(page);
    if (m_out.pages.isEmpty()) {
        // An empty template still gives one empty page to look at.
        PreparedPage p;
        if (!tmpl.pages.isEmpty()) {
            p.width = tmpl.pages[0].width();
            p.height = tmpl.pages[0].height();
        }
        m_out.pages.append(p);
    }
    // The page count is known only now, so texts that carried the marker during layout get the
    // number afterwards; with three pages every marker becomes "3".
    const QString marker = ReportContext::totalPagesMarker();
    const QString total = QString::number(m_out.pageCount());
    for (PreparedPage& p : m_out.pages)
        for (PreparedItem& it : p.items)
            if (it.kind == PreparedItem::Kind::Text && it.text.contains(marker))
                it.text.replace(marker, total);
    m_ctx.setTotalPages(m_out.pageCount());
    m_ctx.closeUsedDatasets();
    return std::move(m_out);
}

void ReportEngine::message(const QString& text)
{
    // Only the first occurrence is kept, so an error repeated on every row appears once.
    if (!m_out.messages.contains(text))
        m_out.messages.append(text);
}

void ReportEngine::preparePage(const ReportPageDef& page)
{
    m_pageDef = &page;
    m_header = m_footer = nullptr;
    const ReportBand* title = nullptr;
    const ReportBand* summary = nullptr;
    QVector<const ReportBand*> data;
    // Only the first title, page header, page footer and summary band of a page are used and later
    // ones of those kinds are ignored; all other kinds go to the data list in template order.
    for (const ReportBand& b : page.bands) {
        switch (b.kind) {
        case ReportBandKind::ReportTitle:
            if (!title)
                title = &b;
            break;
        case ReportBandKind::PageHeader:
            if (!m_header)
                m_header = &b;
            break;
        case ReportBandKind::PageFooter:
            if (!m_footer)
                m_footer = &b;
            break;
        case ReportBandKind::ReportSummary:
            if (!summary)
                summary = &b;
            break;
        default:
            data.append(&b);
        }
    }
    // The title follows the first page header, the data bands come next, and the summary closes
    // the last page before finishPage places its footer.
    startPage();
    if (title)
        emitBand(*title);
    runDataBands(data);
    if (summary)
        emitBand(*summary);
    finishPage();
}

void ReportEngine::startPage()
{
    PreparedPage p;
    p.width = m_pageDef->width();
    p.height = m_pageDef->height();
    m_out.pages.append(p);
    m_ctx.setPage(m_out.pageCount());
    m_pageOpen = true;
    m_pageHasData = false;
    m_y = m_pageDef->marginTop;
    // The footer is evaluated here only for its possibly stretched height, so the space above it
    // can be kept free; e.g. page height 297, bottom margin 10 and footer 15 give m_bottom 272.
    double footer = 0;
    if (m_footer) {
        double h = m_footer->height;
        evaluateBand(*m_footer, h);
        footer = h;
    }
    m_bottom = m_pageDef->height() - m_pageDef->marginBottom - footer;
    if (m_header)
        emitBand(*m_header, true);
}

void ReportEngine::finishPage()
{
    if (!m_pageOpen)
        return;
    if (m_footer) {
        double h = m_footer->height;
        const QVector<Placed> placed = evaluateBand(*m_footer, h);
        // The footer sits flush on the bottom margin, measured from its evaluated height, not from
        // the cursor.
        const double top = m_pageDef->height() - m_pageDef->marginBottom - h;
        for (const Placed& p : placed)
            place(p, top);
    }
    m_pageOpen = false;
}

void ReportEngine::emitBand(const ReportBand& band, bool keepOnPage)
{
    double h = band.height;
    const QVector<Placed> placed = evaluateBand(band, h);
    // A break happens only for a band not pinned to the page that would pass m_bottom (1e-6
    // absorbs rounding) on a page that already has data; the last condition stops a band taller
    // than a page from breaking forever.
    if (!keepOnPage && m_y + h > m_bottom + 1e-6 && m_pageHasData) {
        finishPage();
        startPage();
        // Page numbers may have changed: evaluate the band again on its new page.
        emitBand(band, true);
        m_pageHasData = true;
        return;
    }
    for (const Placed& p : placed)
        place(p, m_y);
    m_y += h;
    // A page header alone does not count as data, so the first data band on a fresh page is never
    // pushed on to yet another page.
    if (!keepOnPage || band.kind != ReportBandKind::PageHeader)
        m_pageHasData = true;
}

void ReportEngine::runDataBands(const QVector<const ReportBand*>& bands)
{
    // A data band takes the child bands after it; a master band also the detail bands (with
    // their children) that follow it up to the next master band.
    for (int i = 0; i < bands.size(); ++i) {
        const ReportBand& b = *bands[i];
        if (b.kind == ReportBandKind::Child)
            continue; // printed with its parent
        // A detail band at the very start of the list has no master before it and prints as a band
        // of its own.
        if (b.kind == ReportBandKind::DetailData && i > 0)
            continue; // printed inside its master
        QVector<const ReportBand*> children;
        int j = i + 1;
        // Children are the Child bands directly after this band; j then goes on past them to
        // gather a master's detail groups.
        for (; j < bands.size() && bands[j]->kind == ReportBandKind::Child; ++j)
            children.append(bands[j]);
        QVector<QVector<const ReportBand*>> details; // detail band followed by its children
        if (b.kind == ReportBandKind::MasterData)
            for (; j < bands.size() && bands[j]->kind != ReportBandKind::MasterData; ++j) {
                if (bands[j]->kind == ReportBandKind::DetailData)
                    details.append({bands[j]});
                else if (!details.isEmpty())
                    details.last().append(bands[j]);
            }

        // Rows a band runs over: one pass when it names no dataset, zero with a message when the
        // dataset is unknown or will not open, otherwise the dataset's row count.
        auto rowsOf = [&](const ReportBand& band, ReportDataset*& ds) -> int {
            ds = nullptr;
            if (band.dataset.isEmpty())
                return 1;
            ds = m_ctx.dataset(band.dataset);
            if (!ds) {
                message(QStringLiteral("Datenband „%1“: Datensatz „%2“ gibt es nicht")
                            .arg(band.name, band.dataset));
                return 0;
            }
            QString error;
            if (!m_ctx.ensureOpen(*ds, error)) {
                message(QStringLiteral("Datensatz „%1“ kann nicht geöffnet werden: %2")
                            .arg(band.dataset, error));
                return 0;
            }
            return ds->rowCount();
        };
        ReportDataset* ds = nullptr;
        const int rows = rowsOf(b, ds);
        // Each master row sets the dataset's current row and the line number before the band and
        // its children are emitted, so their expressions read that row.
        for (int r = 0; r < rows; ++r) {
            if (ds)
                m_ctx.setRow(ds->userName(), r);
            m_ctx.setLine(r + 1);
            emitBand(b);
            for (const ReportBand* c : children)
                emitBand(*c);
            // Every detail group runs in full again for each master row, its dataset row
            // restarting at 0.
            for (const auto& group : details) {
                ReportDataset* dds = nullptr;
                const int drows = rowsOf(*group[0], dds);
                for (int d = 0; d < drows; ++d) {
                    if (dds)
                        m_ctx.setRow(dds->userName(), d);
                    emitBand(*group[0]);
                    for (int c = 1; c < group.size(); ++c)
                        emitBand(*group[c]);
                }
            }
            m_ctx.setLine(r + 1);
        }
    }
}

QVector<ReportEngine::Placed> ReportEngine::evaluateBand(const ReportBand& band, double& height)
{
    QVector<Placed> out;
    out.reserve(band.objects.size());
    // The height starts at the designed band height and only grows: a stretching text at top 5
    // needing 30 in a band 20 high makes the band 35 high.
    height = band.height;
    for (const ReportObject& o : band.objects) {
        Placed p{&o, o.height, QString()};
        if (o.kind == ReportObjectKind::Text) {
            QStringList errors;
            p.text = m_ctx.expandText(o.text, o.format, &errors);
            for (const QString& e : errors)
                message(e);
            if (o.stretch) {
                // The need is measured with the object's style at its fixed width and never lowers
                // the designed height.
                const double need =
                    measureTextHeight(m_out.styles.value(styleOf(o)), o.width, p.text);
                p.height = std::max(o.height, need);
                height = std::max(height, o.top + p.height);
            }
        }
        out.append(p);
    }
    return out;
}

void ReportEngine::place(const Placed& p, double top)
{
    const ReportObject& o = *p.object;
    PreparedItem it;
    // Object positions are relative to the band, so the left page margin and the band's top are
    // added here.
    it.rect = QRectF(m_pageDef->marginLeft + o.left, top + o.top, o.width, p.height);
    it.style = styleOf(o);
    switch (o.kind) {
    case ReportObjectKind::Text:
        it.kind = PreparedItem::Kind::Text;
        it.text = p.text;
        break;
    case ReportObjectKind::Line:
        it.kind = PreparedItem::Kind::Line;
        break;
    case ReportObjectKind::Rect:
        it.kind = PreparedItem::Kind::Rect;
        break;
    case ReportObjectKind::Picture:
        it.kind = PreparedItem::Kind::Picture;
        it.ref = pictureOf(o);
        // An unreadable picture is not placed; pictureOf has already given the message.
        if (it.ref < 0)
            return;
        break;
    case ReportObjectKind::Chart:
        it.kind = PreparedItem::Kind::Chart;
        it.ref = chartOf(o);
        break;
    }
    m_out.pages.last().items.append(it);
}

int ReportEngine::styleOf(const ReportObject& o)
{
    // One style entry per template object, cached by address; two objects with equal formatting
    // still get separate entries.
    auto found = m_styles.constFind(&o);
    if (found != m_styles.constEnd())
        return *found;
    PreparedStyle s;
    s.fontFamily = o.fontFamily;
    s.fontSize = o.fontSize;
    s.bold = o.bold;
    s.italic = o.italic;
    s.underline = o.underline;
    s.textColor = o.textColor;
    s.align = o.align;
    s.wordWrap = o.wordWrap;
    s.frameLines = o.frameLines;
    s.frameWidth = o.frameWidth;
    s.frameColor = o.frameColor;
    s.fillColor = o.fillColor;
    m_out.styles.append(s);
    const int index = int(m_out.styles.size()) - 1;
    m_styles.insert(&o, index);
    return index;
}

int ReportEngine::pictureOf(const ReportObject& o)
{
    // A failed read is cached as -1 too, so an unreadable picture is decoded and reported once.
    auto found = m_pictures.constFind(&o);
    if (found != m_pictures.constEnd())
        return *found;
    QBuffer buffer;
    buffer.setData(o.picture);
    QImageReader reader(&buffer);
    // A huge picture is scaled down to what a page can show, not held at full size.
    const QSize full = reader.size();
    const int limit = 4000;
    if (full.isValid() && (full.width() > limit || full.height() > limit))
        reader.setScaledSize(full.scaled(limit, limit, Qt::KeepAspectRatio));
    QImage img = reader.read();
    int index = -1;
    if (img.isNull()) {
        message(QStringLiteral("Bild „%1“ kann nicht gelesen werden").arg(o.name));
    } else {
        m_out.pictures.append(img);
        index = int(m_out.pictures.size()) - 1;
    }
    m_pictures.insert(&o, index);
    return index;
}

double ReportEngine::number(const QString& expression)
{
    // A blank text yields NaN without a message; errors and non-numeric results also yield NaN,
    // with a message.
    const QString text = expression.trimmed();
    if (text.isEmpty())
        return qQNaN();
    QString error;
    // Written as "[KELMEVAL.IMax]" or as a bare expression.
    const QString inner =
        text.startsWith('[') && text.endsWith(']') ? text.mid(1, text.size() - 2) : text;
    const QVariant v = m_ctx.evaluate(inner, error);
    if (!error.isEmpty()) {
        message(error);
        return qQNaN();
    }
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok) {
        message(QStringLiteral("Ausdruck „%1“ ergibt keine Zahl").arg(text));
        return qQNaN();
    }
    return d;
}

int ReportEngine::chartOf(const ReportObject& o)
{
    // There is no cache here: each placement appends a new chart, so a chart in a band printed per
    // row is built once per row.
    const ChartDef& def = o.chart;
    PreparedChart c;
    QStringList errors;
    c.title = m_ctx.expandText(def.title, QString(), &errors);
    c.legend = def.legend;
    auto axis = [&](const ChartAxisDef& a, PreparedAxis& out) {
        out.title = m_ctx.expandText(a.title, QString(), &errors);
        // Axis limits go through number, so a blank limit stays NaN.
        out.min = number(a.minExpr);
        out.max = number(a.maxExpr);
        out.format = a.format;
        out.grid = a.grid;
    };
    axis(def.bottom, c.bottom);
    axis(def.left, c.left);
    axis(def.right, c.right);
    ReportDataset* ds = m_ctx.dataset(def.dataset);
    // Without its dataset the chart is still added, with titles but no series.
    if (!ds)
        message(
            QStringLiteral("Diagramm „%1“: Datensatz „%2“ gibt es nicht").arg(o.name, def.dataset));
    for (const ChartSeriesDef& s : def.series) {
        if (!ds)
            break;
        // A series with a visibility expression shows only when it yields boolean true or the text
        // "true", "1" or "-1" in any letter case; a double 1.0 reads as "1" and counts. A blank
        // expression always shows.
        if (!s.visibleExpr.trimmed().isEmpty()) {
            QString inner = s.visibleExpr.trimmed();
            if (inner.startsWith('[') && inner.endsWith(']'))
                inner = inner.mid(1, inner.size() - 2);
            QString error;
            const QVariant v = m_ctx.evaluate(inner, error);
            if (!error.isEmpty()) {
                message(error);
                continue;
            }
            const QString t = v.toString().trimmed().toLower();
            if (!(v.typeId() == QMetaType::Bool ? v.toBool()
                                                : (t == "true" || t == "1" || t == "-1")))
                continue;
        }
        PreparedSeries ps;
        ps.title = m_ctx.expandText(s.title, QString(), &errors);
        ps.color = s.color;
        ps.rightAxis = s.rightAxis;
        ps.stairs = s.stairs;
        // Field names come from the series texts and both columns are looked up in the chart's
        // dataset; a missing x or y column drops only that series.
        const QString xName = m_ctx.fieldNameOf(s.xExpr, &errors);
        const QString yName = m_ctx.fieldNameOf(s.yExpr, &errors);
        QString error;
        if (!m_ctx.column({ds->userName(), xName}, ps.x, error) ||
            !m_ctx.column({ds->userName(), yName}, ps.y, error)) {
            message(QStringLiteral("Diagramm „%1“, Reihe „%2“: %3").arg(o.name, ps.title, error));
            continue;
        }
        c.series.append(ps);
    }
    // Expansion errors from all titles and field names are gathered and reported together after
    // the series.
    for (const QString& e : errors)
        message(e);
    m_out.charts.append(c);
    return int(m_out.charts.size()) - 1;
}
