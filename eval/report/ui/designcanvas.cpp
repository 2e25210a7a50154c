/*
 * Draws a DesignDocument's page at a zoomable scale with its margins, grid, rulers, bands, objects
 * and selection, and turns mouse, key and drop input into document edits. Positions are kept in
 * millimetres and converted to pixels through pxPerMm. A left press chooses a Mode (Create,
 * Resize, BandHeight, Move or Rubber) and records m_pressMm. Moves only update m_currentMm and
 * repaint a preview built from the press-to-current delta. The document is edited once, on
 * release. The document's changed signal resizes the widget to sizeHint and repaints.
 */
#include "designcanvas.h"

#include <QBuffer>
#include <QDragEnterEvent>
#include <QImageReader>
#include <QMimeData>
#include <QPainter>
#include <QSet>

namespace
{
QString bandCaption(const ReportBand& b)
{
    // For example, a band bound to a dataset shows its kind caption followed by ": " and the
    // dataset name.
    QString text = bandKindCaption(b.kind);
    if (!b.dataset.isEmpty())
        text += QStringLiteral(": ") + b.dataset;
    return text;
}
} // namespace

DesignCanvas::DesignCanvas(DesignDocument& doc, QWidget* parent) : QWidget(parent), m_doc(doc)
{
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    setMouseTracking(true);
    connect(&doc, &DesignDocument::changed, this, [this] {
        resize(sizeHint());
        update();
    });
    connect(&doc, &DesignDocument::selectionChanged, this, qOverload<>(&QWidget::update));
}

double DesignCanvas::pxPerMm() const
{
    // logicalDpiX / 25.4 is pixels per millimetre at zoom 1; at 96 dpi that is about 3.78, and
    // zoom 2 doubles it.
    return logicalDpiX() / 25.4 * m_zoom;
}

void DesignCanvas::setZoom(double zoom)
{
    // Zoom is clamped to 0.2–6, so pxPerMm stays positive and finite.
    m_zoom = qBound(0.2, zoom, 6.0);
    resize(sizeHint());
    update();
}

QSize DesignCanvas::sizeHint() const
{
    const ReportPageDef& p = m_doc.page();
    // The design page grows with its bands when they need more than the paper.
    const double height = qMax(p.height(), m_doc.bandTop(int(p.bands.size())) + p.marginBottom);
    // The extra pixel keeps a frame drawn exactly at the page size inside the widget.
    return QSize(qRound(p.width() * pxPerMm()) + 1, qRound(height * pxPerMm()) + 1);
}

QRectF DesignCanvas::handleRect(const ObjectRef& ref) const
{
    const QRectF r = m_doc.objectRect(ref);
    const QPointF corner = toPx(r.bottomRight());
    // An 8-pixel square centred on the object's bottom-right corner, fixed in pixels at every
    // zoom. It matches the handle drawn in paintEvent, so what is drawn is what the mouse hits.
    return QRectF(corner - QPointF(4, 4), QSizeF(8, 8));
}

void DesignCanvas::paintObject(QPainter& p, const ReportObject& o, const QRectF& r)
{
    const double k = pxPerMm();
    // At least one pixel wide, so thin frames stay visible when zoomed out.
    QPen framePen(o.frameColor, qMax(1.0, o.frameWidth * k));
    if (o.fillColor.isValid())
        p.fillRect(r, o.fillColor);
    auto frame = [&] {
        p.setBrush(Qt::NoBrush);
        // With no frame lines set, a dotted grey outline still shows the object's extent while
        // designing.
        if (!o.frameLines) {
            p.setPen(QPen(QColor(170, 170, 170), 1, Qt::DotLine));
            p.drawRect(r);
            return;
        }
        p.setPen(framePen);
        // frameLines is a bit mask: 1 left, 2 top, 4 right, 8 bottom. For example, 10 draws the
        // top and bottom only.
        if (o.frameLines & 1)
            p.drawLine(r.topLeft(), r.bottomLeft());
        if (o.frameLines & 2)
            p.drawLine(r.topLeft(), r.topRight());
        if (o.frameLines & 4)
            p.drawLine(r.topRight(), r.bottomRight());
        if (o.frameLines & 8)
            p.drawLine(r.bottomLeft(), r.bottomRight());
    };
    switch (o.kind) {
    case ReportObjectKind::Text: {
        QFont f(o.fontFamily);
        // Scales the point size with the zoom. When both DPIs are equal, k * 25.4 / dpi equals the
        // zoom, so zoom 1 keeps the size unchanged.
        f.setPointSizeF(o.fontSize * k * 25.4 / logicalDpiY());
        f.setBold(o.bold);
        f.setItalic(o.italic);
        f.setUnderline(o.underline);
        p.setFont(f);
        p.setPen(o.textColor);
        // Text is inset half a millimetre from the object's edges.
        const double pad = 0.5 * k;
        p.drawText(r.adjusted(pad, pad, -pad, -pad),
                   int(o.align) | (o.wordWrap ? Qt::TextWordWrap : 0), o.text);
        frame();
        break;
    }
    case ReportObjectKind::Line:
        p.setPen(framePen);
        // A line runs from the top-left to the bottom-right corner. Lines created with zero height
        // or width therefore come out horizontal or vertical.
        p.drawLine(r.topLeft(), r.bottomRight());
        break;
    case ReportObjectKind::Rect:
        frame();
        break;
    case ReportObjectKind::Picture: {
        QBuffer buffer;
        buffer.setData(o.picture);
        QImageReader reader(&buffer);
        // The image is decoded on each paint, scaled to fit the rectangle with its aspect ratio
        // kept. expandedTo(1x1) keeps the target size from being empty for a zero-sized object.
        const QSize full = reader.size();
        if (full.isValid())
            reader.setScaledSize(
                full.scaled(r.size().toSize().expandedTo(QSize(1, 1)), Qt::KeepAspectRatio));
        const QImage img = reader.read();
        if (!img.isNull())
            p.drawImage(QPointF(r.topLeft()), img);
        else
            p.drawText(r, Qt::AlignCenter, QStringLiteral("Bild"));
        frame();
        break;
    }
    case ReportObjectKind::Chart:
        // Charts are not rendered here: a placeholder shows the title, the series count and the
        // dataset.
        p.fillRect(r, QColor(245, 248, 255));
        p.setPen(Qt::darkBlue);
        p.setFont(QFont(QStringLiteral("Arial"), 8));
        p.drawText(r, Qt::AlignCenter,
                   QStringLiteral("Diagramm %1\n%2 Reihe(n) aus %3")
                       .arg(o.chart.title)
                       .arg(o.chart.series.size())
                       .arg(o.chart.dataset));
        frame();
        break;
    }
}

void DesignCanvas::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const ReportPageDef& page = m_doc.page();
    const double k = pxPerMm();
    p.fillRect(rect(), Qt::white);
    // Grid dots every 5 mm inside the margins.
    const QRectF content(page.marginLeft, page.marginTop,
                         page.width() - page.marginLeft - page.marginRight,
                         height() / k - page.marginTop - page.marginBottom);
    // The grid is drawn only when 5 mm is at least 8 px. At k = 1.2, 5 mm is 6 px and the grid is
    // skipped.
    if (k * 5 >= 8) {
        p.setPen(QColor(200, 200, 200));
        for (double x = content.left(); x <= content.right(); x += 5)
            for (double y = content.top(); y <= content.bottom(); y += 5)
                p.drawPoint(toPx({x, y}));
    }
    p.setPen(QPen(QColor(150, 150, 200), 1, Qt::DashLine));
    p.drawRect(QRectF(toPx(content.topLeft()), toPx(content.bottomRight())));
    paintRulers(p, content);

    // Bands that dragged objects would land on, to show where they go.
    QSet<int> targets;
    // While moving objects, any band that dragTarget gives as a selected object's landing place,
    // other than its own band, is tinted green.
    if (m_mode == Mode::Move) {
        const QPointF d = m_currentMm - m_pressMm;
        for (const ObjectRef& r : m_doc.selection())
            if (const int t = m_doc.dragTarget(r, d.x(), d.y()); t != r.band)
                targets.insert(t);
    }
    // Bands first, then their edges and captions, then the objects and the selection over
    // all of them: a later band's background must not hide an earlier band's edge or objects.
    auto bandRect = [&](int b) {
        // shownShift and shownHeight apply an ongoing band-height drag, so the dragged band and
        // the bands below it are previewed live.
        const double top = m_doc.bandTop(b) + shownShift(b);
        return QRectF(toPx({content.left(), top}), toPx({content.right(), top + shownHeight(b)}));
    };
    for (int b = 0; b < page.bands.size(); ++b)
        p.fillRect(bandRect(b), targets.contains(b) ? QColor(210, 240, 210)
                                : b == m_doc.selectedBand() && m_doc.selection().isEmpty()
                                    ? QColor(225, 235, 255)
                                : b % 2 ? QColor(243, 244, 250)
                                        : QColor(249, 249, 252));
    p.setFont(QFont(QStringLiteral("Arial"), 7));
    for (int b = 0; b < page.bands.size(); ++b) {
        const QRectF r = bandRect(b);
        // While its edge is being dragged, a band's line is drawn thick and blue, and its caption
        // shows the previewed height.
        const bool dragged = m_mode == Mode::BandHeight && b == m_band;
        p.setPen(dragged ? QPen(QColor(0, 90, 220), 2) : QPen(QColor(120, 120, 170)));
        p.drawLine(r.bottomLeft(), r.bottomRight());
        QString caption = bandCaption(page.bands[b]);
        if (dragged)
            caption +=
                QStringLiteral("  –  Höhe %1 mm").arg(QLocale().toString(shownHeight(b), 'f', 1));
        // At the left, where it is in view whatever the page width and scroll position.
        p.setPen(dragged ? QColor(0, 90, 220) : QColor(140, 140, 180));
        p.drawText(r.adjusted(2, 1, -2, -1), Qt::AlignLeft | Qt::AlignBottom, caption);
    }
    QVector<QRectF> selected;
    // Objects being dragged are drawn last, over whatever they pass across.
    QVector<std::pair<const ReportObject*, QRectF>> dragged;
    for (int b = 0; b < page.bands.size(); ++b) {
        const ReportBand& band = page.bands[b];
        for (int i = 0; i < band.objects.size(); ++i) {
            // The rectangle is shifted by shownShift, so objects in bands below a band being
            // resized move with their band.
            const QRectF mm = m_doc.objectRect({b, i}).translated(0, shownShift(b));
            QRectF orect(toPx(mm.topLeft()), toPx(mm.bottomRight()));
            const bool isSelected = m_doc.selection().contains(ObjectRef{b, i});
            if (isSelected && m_mode == Mode::Move)
                orect.translate(toPx(m_currentMm - m_pressMm));
            // The resize preview moves only the grabbed object's bottom-right corner; other
            // selected objects keep their size.
            if (isSelected && m_mode == Mode::Resize && m_resized == ObjectRef{b, i})
                orect.setBottomRight(orect.bottomRight() + toPx(m_currentMm - m_pressMm));
            if (isSelected)
                selected.append(orect);
            if (isSelected && m_mode == Mode::Move) {
                // Dragged objects are painted after all others, in a later loop.
                dragged.append({&band.objects[i], orect});
                continue;
            }
            p.save();
            paintObject(p, band.objects[i], orect);
            p.restore();
        }
    }
    for (const auto& [o, orect] : dragged) {
        p.save();
        paintObject(p, *o, orect);
        p.restore();
    }
    // Selection frames and handles come last, so no object covers them.
    for (const QRectF& orect : selected) {
        p.setPen(QPen(QColor(0, 90, 220), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(orect.adjusted(-1, -1, 1, 1));
        p.setBrush(QColor(0, 90, 220));
        p.drawRect(QRectF(orect.bottomRight() - QPointF(4, 4), QSizeF(8, 8)));
    }
    if (page.bands.isEmpty()) {
        // A new report: say how to begin instead of showing a blank page.
        p.setPen(QColor(110, 110, 150));
        p.setFont(QFont(QStringLiteral("Arial"), 11));
        p.drawText(QRectF(toPx(content.topLeft()), toPx(content.bottomRight())),
                   Qt::AlignCenter | Qt::TextWordWrap,
                   QStringLiteral("Die Seite hat noch keine Bereiche.\nÜber „Bereich +“ einen "
                                  "Bereich anlegen, dann Objekte darauf setzen."));
    }
    if (m_mode == Mode::Rubber || m_mode == Mode::Create) {
        p.setPen(QPen(QColor(0, 90, 220), 1, Qt::DashLine));
        p.setBrush(QColor(0, 90, 220, 30));
        // normalized() keeps the rectangle drawn when the drag goes up or left of the press point.
        p.drawRect(QRectF(toPx(m_pressMm), toPx(m_currentMm)).normalized());
    }
}

void DesignCanvas::paintRulers(QPainter& p, const QRectF& content)
{
    // Millimetre rulers in the top and left margins, counted from the printable area's
    // corner, as object positions are given.
    const double k = pxPerMm();
    // The stripe is at most 6 mm and at most 80% of the smaller of the top and left margins. With
    // margins of 10 and 5 mm it is 4 mm, about 15 px at k = 3.78. Under 8 px, no rulers are drawn.
    const double stripe = qMin(6.0, qMin(m_doc.page().marginTop, m_doc.page().marginLeft) * 0.8);
    if (stripe * k < 8)
        return;
    p.save();
    p.setFont(QFont(QStringLiteral("Arial"), 6));
    p.fillRect(QRectF(0, 0, width(), stripe * k), QColor(240, 240, 240));
    p.fillRect(QRectF(0, 0, stripe * k, height()), QColor(240, 240, 240));
    p.setPen(QColor(90, 90, 90));
    // Ticks are 1 mm apart from 3 px per millimetre upwards, otherwise 5 mm apart.
    const int step = k >= 3 ? 1 : 5; // millimetres between ticks
    // Counting starts at the content's left edge, so 0 lies on the margin, and stops where a tick
    // would pass the widget's right edge.
    for (int mm = 0; content.left() + mm <= width() / k; mm += step) {
        const double x = (content.left() + mm) * k;
        // Full-length ticks every 10 mm, 60% every 5 mm, 30% otherwise. With a 5 mm step only the
        // first two lengths occur.
        const double len = mm % 10 == 0 ? stripe : mm % 5 == 0 ? stripe * 0.6 : stripe * 0.3;
        p.drawLine(QPointF(x, stripe * k), QPointF(x, (stripe - len) * k));
        if (mm % 10 == 0 && mm > 0)
            p.drawText(QPointF(x + 2, stripe * k * 0.5), QString::number(mm));
    }
    for (int mm = 0; content.top() + mm <= height() / k; mm += step) {
        const double y = (content.top() + mm) * k;
        const double len = mm % 10 == 0 ? stripe : mm % 5 == 0 ? stripe * 0.6 : stripe * 0.3;
        p.drawLine(QPointF(stripe * k, y), QPointF((stripe - len) * k, y));
        if (mm % 10 == 0 && mm > 0)
            p.drawText(QPointF(1, y - 2), QString::number(mm));
    }
    p.restore();
}

double DesignCanvas::hitSlack() const
{
    // Thin lines stay easy to hit when zoomed out: a few pixels, at least 1 mm.
    return qMax(1.0, 4 / pxPerMm());
}

double DesignCanvas::shownHeight(int band) const
{
    const double height = m_doc.page().bands[band].height;
    // Only the band whose edge is being dragged changes. Its preview height is the stored height
    // plus the vertical drag, passed through fitBandHeight.
    if (m_mode != Mode::BandHeight || band != m_band)
        return height;
    return m_doc.fitBandHeight(band, height + m_currentMm.y() - m_pressMm.y());
}

double DesignCanvas::shownShift(int band) const
{
    if (m_mode != Mode::BandHeight || band <= m_band)
        return 0;
    // Bands below the dragged one move down or up by the preview's change in height.
    return shownHeight(m_band) - m_doc.page().bands[m_band].height;
}

int DesignCanvas::bandEdgeAt(const QPointF& px) const
{
    const QPointF mm = toMm(px);
    const ReportPageDef& page = m_doc.page();
    // An edge can be grabbed only between the left and right margins.
    if (mm.x() < page.marginLeft || mm.x() > page.width() - page.marginRight)
        return -1;
    // A few pixels either side of the line, whatever the zoom: objects touching the edge
    // keep the rest of their area, and the cursor shows which one a press takes.
    for (int b = int(page.bands.size()) - 1; b >= 0; --b) {
        const double edge = toPx({0, m_doc.bandTop(b) + page.bands[b].height}).y();
        if (qAbs(px.y() - edge) <= 3)
            return b;
    }
    return -1;
}

Qt::CursorShape DesignCanvas::cursorAt(const QPointF& px) const
{
    // Checked in the same order as a press uses them: tool, resize handle, band edge, object.
    if (m_tool)
        return Qt::CrossCursor;
    for (const ObjectRef& r : m_doc.selection())
        if (handleRect(r).contains(px))
            return Qt::SizeFDiagCursor;
    if (bandEdgeAt(px) >= 0)
        return Qt::SizeVerCursor;
    return m_doc.objectAt(toMm(px), hitSlack()).valid() ? Qt::SizeAllCursor : Qt::ArrowCursor;
}

void DesignCanvas::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    setFocus();
    // Both points start at the press, so every preview delta starts at zero.
    m_pressMm = m_currentMm = toMm(event->position());
    if (m_tool) {
        m_mode = Mode::Create;
        return;
    }
    for (const ObjectRef& r : m_doc.selection())
        if (handleRect(r).contains(event->position())) {
            m_mode = Mode::Resize;
            m_resized = r;
            return;
        }
    if (const int band = bandEdgeAt(event->position()); band >= 0) {
        m_mode = Mode::BandHeight;
        m_band = band;
        // Grabbing an edge also selects that band.
        m_doc.selectBand(band);
        return;
    }
    const ObjectRef hit = m_doc.objectAt(m_pressMm, hitSlack());
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    if (hit.valid()) {
        // Shift toggles the object. A plain click on an object already selected keeps the whole
        // selection, so a group can be dragged together.
        if (shift)
            m_doc.toggle(hit);
        else if (!m_doc.selection().contains(hit))
            m_doc.select({hit});
        // A shift-click that removed the object from the selection starts no drag.
        m_mode = m_doc.selection().contains(hit) ? Mode::Move : Mode::None;
        return;
    }
    if (!shift)
        m_doc.selectBand(m_doc.bandAt(m_pressMm));
    m_mode = Mode::Rubber;
}

void DesignCanvas::mouseMoveEvent(QMouseEvent* event)
{
    // With no press in progress, only the cursor is updated; during a drag the cursor stays as it
    // was.
    if (m_mode == Mode::None) {
        setCursor(cursorAt(event->position()));
        return;
    }
    m_currentMm = toMm(event->position());
    update();
}

void DesignCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_currentMm = toMm(event->position());
    const QPointF delta = m_currentMm - m_pressMm;
    const Mode mode = m_mode;
    // The mode is cleared before the edit, so the repaint afterwards shows the committed state
    // without preview offsets.
    m_mode = Mode::None;
    switch (mode) {
    case Mode::Move:
        // Moves of 0.2 mm or less (Manhattan distance) count as a click and do not nudge the
        // objects.
        if (delta.manhattanLength() > 0.2)
            m_doc.dragSelection(delta.x(), delta.y());
        break;
    case Mode::BandHeight:
        // The band index is checked against the current band count before it is used.
        if (m_band < m_doc.page().bands.size())
            m_doc.setBandHeight(m_band, m_doc.page().bands[m_band].height + delta.y());
        break;
    case Mode::Resize:
        if (const ReportObject* o = m_doc.object(m_resized))
            m_doc.setObjectRect(
                m_resized, QRectF(o->left, o->top, o->width + delta.x(), o->height + delta.y()));
        break;
    case Mode::Rubber: {
        QVector<ObjectRef> refs = m_doc.objectsIn(QRectF(m_pressMm, m_currentMm));
        if (event->modifiers() & Qt::ShiftModifier)
            refs = m_doc.selection() + refs;
        // A rubber band of 0.5 mm or less counts as a click, so the selection set at the press
        // stays.
        if (delta.manhattanLength() > 0.5)
            m_doc.select(refs);
        break;
    }
    case Mode::Create: {
        // A drag begun just outside a band (in the margin, say) goes to where it ends.
        int band = m_doc.bandAt(m_pressMm);
        if (band < 0)
            band = m_doc.bandAt(m_currentMm);
        if (band >= 0 && m_tool) {
            const double left = m_doc.page().marginLeft;
            const double top = m_doc.bandTop(band);
            // The rectangle is made relative to the band's origin. Pressing at (30, 52) mm with a
            // 20 mm left margin and a band top of 40 mm gives a position of (10, 12).
            QRectF r = QRectF(m_pressMm, m_currentMm).normalized().translated(-left, -top);
            // When both sides are under 2 mm, the drag counts as a click: the top-left corner
            // stays, and the size becomes 30×5 mm, or 80×50 mm for a chart.
            if (r.width() < 2 && r.height() < 2) // a click: a default size
                r.setSize(*m_tool == ReportObjectKind::Chart ? QSizeF(80, 50) : QSizeF(30, 5));
            if (*m_tool == ReportObjectKind::Line) {
                // Lines run across or down, whichever the drag did more.
                if (r.width() >= r.height())
                    r.setHeight(0);
                else
                    r.setWidth(0);
            }
            const ObjectRef made = m_doc.addObject(band, *m_tool, r);
            // A new text wants its text next: straight into the text field.
            if (*m_tool == ReportObjectKind::Text)
                emit editRequested(made);
        }
        // Each tool works once: after any release in Create mode, the tool is cleared and toolUsed
        // is emitted.
        setTool(std::nullopt);
        emit toolUsed();
        break;
    }
    case Mode::None:
        break;
    }
    update();
}

void DesignCanvas::mouseDoubleClickEvent(QMouseEvent* event)
{
    const ObjectRef hit = m_doc.objectAt(toMm(event->position()), hitSlack());
    if (hit.valid())
        emit editRequested(hit);
}

void DesignCanvas::keyPressEvent(QKeyEvent* event)
{
    // Arrow keys step by the grid size, or by 0.5 mm when no grid is set. Shift resizes the
    // selection instead of moving it.
    const double step = m_doc.grid() > 0 ? m_doc.grid() : 0.5;
    double dx = 0, dy = 0;
    switch (event->key()) {
    case Qt::Key_Left:
        dx = -step;
        break;
    case Qt::Key_Right:
        dx = step;
        break;
    case Qt::Key_Up:
        dy = -step;
        break;
    case Qt::Key_Down:
        dy = step;
        break;
    case Qt::Key_Delete:
        m_doc.deleteSelection();
        return;
    case Qt::Key_Escape:
        setTool(std::nullopt);
        m_doc.select({});
        return;
    default:
        // Other keys go to the base class for normal handling.
        QWidget::keyPressEvent(event);
        return;
    }
    if (event->modifiers() & Qt::ShiftModifier)
        m_doc.resizeSelection(dx, dy);
    else
        m_doc.moveSelection(dx, dy);
}

void DesignCanvas::dragEnterEvent(QDragEnterEvent* event)
{
    // Any text is accepted, including expressions dragged from the data tree.
    if (event->mimeData()->hasText())
        event->acceptProposedAction();
}

void DesignCanvas::dropEvent(QDropEvent* event)
{
    if (dropText(event->position(), event->mimeData()->text()))
        event->acceptProposedAction();
}

bool DesignCanvas::dropText(const QPointF& px, const QString& text)
{
    const QPointF mm = toMm(px);
    const int band = m_doc.bandAt(mm);
    if (band < 0 || text.isEmpty())
        return false;
    // The drop point, taken relative to the band's left margin and top, becomes the new text
    // object's position.
    m_doc.addText(band, mm - QPointF(m_doc.page().marginLeft, m_doc.bandTop(band)), text);
    return true;
}
