/*
 * Holds a report template being edited in the designer, together with the current page, the
 * selection and the undo and redo stacks. Every editing method follows the same order: it checks
 * its arguments, calls begin to push the template and selection as one undo step, changes m_tmpl,
 * and then calls commit. commit marks the document modified, drops selection entries that no
 * longer point at an object, and emits changed and selectionChanged. Objects are addressed by
 * ObjectRef, a band index and an object index on the current page, so removing or moving an object
 * shifts the references of the objects after it. Positions are in millimetres, and an object's
 * left and top are relative to the left margin and to the top of its band.
 */
#include "designdocument.h"

#include "templatexml.h"

#include <QSet>

#include <cmath>

namespace
{
// Removal order that keeps the remaining references right.
QVector<ObjectRef> highestFirst(QVector<ObjectRef> refs)
{
    std::sort(refs.begin(), refs.end(), [](const ObjectRef& a, const ObjectRef& b) {
        // The sort is by band descending, then object descending. Removing {1,3} before {1,1}
        // keeps index 1 valid, whereas the other order would shift object 3 to index 2 first.
        return a.band != b.band ? a.band > b.band : a.object > b.object;
    });
    return refs;
}
} // namespace

DesignDocument::DesignDocument(QObject* parent) : QObject(parent) {}

void DesignDocument::setTemplate(const ReportTemplate& tmpl, const QString& path)
{
    m_tmpl = tmpl;
    // A template always keeps at least one page, so page() and m_page = 0 stay valid.
    if (m_tmpl.pages.isEmpty())
        m_tmpl.pages.append(ReportPageDef());
    m_path = path;
    // A newly loaded template starts on its first page with empty undo history and no selection,
    // and counts as unmodified.
    m_page = 0;
    m_modified = false;
    m_undo.clear();
    m_redo.clear();
    m_selection.clear();
    m_selectedBand = -1;
    emit changed();
    emit selectionChanged();
}

void DesignDocument::setPageIndex(int page)
{
    // The selection is dropped because references only address the current page.
    m_page = qBound(0, page, int(m_tmpl.pages.size()) - 1);
    m_selection.clear();
    m_selectedBand = -1;
    emit changed();
    emit selectionChanged();
}

void DesignDocument::setGrid(double mm)
{
    // The grid comes from the settings file too: a grid that is no usable size would snap
    // objects to positions no template can hold, so it switches snapping off.
    m_grid = std::isfinite(mm) && mm > 0 && mm <= 100 ? mm : 0;
}

double DesignDocument::snap(double mm) const
{
    if (m_grid <= 0)
        return mm;
    // Rounds to the nearest grid line: with a 2.5 mm grid, 6.3 becomes round(2.52) * 2.5 = 7.5.
    return std::round(mm / m_grid) * m_grid;
}

double DesignDocument::bandTop(int band) const
{
    // Bands stack down from the top margin in list order, so band 2 starts at marginTop plus the
    // heights of bands 0 and 1. An index past the last band gives the bottom of the last band.
    double y = page().marginTop;
    for (int i = 0; i < band && i < page().bands.size(); ++i)
        y += page().bands[i].height;
    return y;
}

const ReportObject* DesignDocument::object(const ObjectRef& ref) const
{
    if (ref.band < 0 || ref.band >= page().bands.size())
        return nullptr;
    const auto& objects = page().bands[ref.band].objects;
    // Any reference outside the current page's bands or objects, the default ObjectRef included,
    // yields null. Callers use this as their validity check.
    return ref.object >= 0 && ref.object < objects.size() ? &objects[ref.object] : nullptr;
}

ReportObject* DesignDocument::objectPtr(const ObjectRef& ref)
{
    return const_cast<ReportObject*>(object(ref));
}

QRectF DesignDocument::objectRect(const ObjectRef& ref) const
{
    const ReportObject* o = object(ref);
    if (!o)
        return {};
    return QRectF(page().marginLeft + o->left, bandTop(ref.band) + o->top, o->width, o->height);
}

ObjectRef DesignDocument::objectAt(const QPointF& mm, double slack) const
{
    // The first pass needs an exact hit and the second allows slack mm around each object, so an
    // exact hit on one object wins over a near miss on another. In each pass, later bands and
    // later objects are tried first.
    for (const double room : {0.0, slack})
        for (int b = int(page().bands.size()) - 1; b >= 0; --b)
            for (int i = int(page().bands[b].objects.size()) - 1; i >= 0; --i)
                if (objectRect({b, i}).adjusted(-room, -room, room, room).contains(mm))
                    return {b, i};
    return {};
}

int DesignDocument::bandAt(const QPointF& mm) const
{
    for (int b = 0; b < page().bands.size(); ++b)
        if (mm.y() >= bandTop(b) && mm.y() < bandTop(b) + page().bands[b].height)
            return b;
    return -1;
}

QVector<ObjectRef> DesignDocument::objectsIn(const QRectF& mm) const
{
    QVector<ObjectRef> out;
    for (int b = 0; b < page().bands.size(); ++b)
        for (int i = 0; i < page().bands[b].objects.size(); ++i)
            if (mm.normalized().intersects(objectRect({b, i}).adjusted(0, 0, 0.01, 0.01)))
                out.append({b, i});
    return out;
}

void DesignDocument::select(const QVector<ObjectRef>& refs)
{
    m_selection.clear();
    for (const ObjectRef& r : refs)
        if (object(r) && !m_selection.contains(r))
            m_selection.append(r);
    if (!m_selection.isEmpty())
        m_selectedBand = m_selection.first().band;
    emit selectionChanged();
}

void DesignDocument::toggle(const ObjectRef& ref)
{
    // Toggling changes the selected objects but never the selected band.
    if (m_selection.contains(ref))
        m_selection.removeAll(ref);
    else if (object(ref))
        m_selection.append(ref);
    emit selectionChanged();
}

void DesignDocument::selectBand(int band)
{
    m_selectedBand = band >= 0 && band < page().bands.size() ? band : -1;
    m_selection.clear();
    emit selectionChanged();
}

void DesignDocument::begin()
{
    // The snapshot holds the whole template, so each edit undoes as a single step. A new edit
    // makes the redo stack meaningless, so it is emptied.
    m_undo.append({m_tmpl, m_selection});
    m_redo.clear();
}

void DesignDocument::commit()
{
    m_modified = true;
    // An edit may have removed objects or bands that the selection still points at.
    dropInvalidSelection();
    emit changed();
    emit selectionChanged();
}

void DesignDocument::dropInvalidSelection()
{
    QVector<ObjectRef> keep;
    for (const ObjectRef& r : m_selection)
        if (object(r))
            keep.append(r);
    m_selection = keep;
    if (m_selectedBand >= page().bands.size())
        m_selectedBand = -1;
}

void DesignDocument::clampObject(int b, ReportObject& o) const
{
    // Objects stay on their band and the printable width, whatever the mouse did.
    const double width = page().width() - page().marginLeft - page().marginRight;
    // With 180 mm of printable width, an object 50 mm wide at left 150 ends up at left 130. An
    // object taller than its band is placed at top 0.
    o.width = qBound(0.0, o.width, width);
    o.height = qMax(0.0, o.height);
    o.left = qBound(0.0, o.left, qMax(0.0, width - o.width));
    o.top = qBound(0.0, o.top,
                   qMax(0.0, page().bands[b].height - qMin(o.height, page().bands[b].height)));
}

QString DesignDocument::uniqueName(const QString& stem) const
{
    QSet<QString> used;
    for (const ReportPageDef& p : m_tmpl.pages)
        for (const ReportBand& b : p.bands) {
            used.insert(b.name);
            for (const ReportObject& o : b.objects)
                used.insert(o.name);
        }
    // Numbering starts at 1 and takes the first number unused by any band or object name on any
    // page. With "Text1" and "Text3" present, the stem "Text" gives "Text2".
    for (int n = 1;; ++n)
        if (!used.contains(stem + QString::number(n)))
            return stem + QString::number(n);
}

int DesignDocument::addPage()
{
    begin();
    ReportPageDef p;
    // The new page copies the current page's paper size and orientation, but not its margins or
    // bands. It is inserted after the current page and becomes the current one.
    const ReportPageDef& current = page();
    p.paperWidth = current.paperWidth;
    p.paperHeight = current.paperHeight;
    p.landscape = current.landscape;
    p.name = QStringLiteral("Seite%1").arg(m_tmpl.pages.size() + 1);
    m_tmpl.pages.insert(m_page + 1, p);
    m_page += 1;
    m_selection.clear();
    m_selectedBand = -1;
    commit();
    return m_page;
}

void DesignDocument::removePage()
{
    // The only page is never removed.
    if (m_tmpl.pages.size() < 2)
        return;
    begin();
    m_tmpl.pages.removeAt(m_page);
    m_page = qMin(m_page, int(m_tmpl.pages.size()) - 1);
    m_selection.clear();
    m_selectedBand = -1;
    commit();
}

int DesignDocument::addBand(ReportBandKind kind, const QString& dataset)
{
    begin();
    ReportBand b;
    b.kind = kind;
    b.dataset = dataset;
    // Data bands start 6 mm high and all other kinds 15 mm.
    b.height = kind == ReportBandKind::MasterData || kind == ReportBandKind::DetailData ? 6 : 15;
    b.name = uniqueName(bandKindCaption(kind));
    // In the order they print: page header, title, data, summary, footer.
    auto rank = [](ReportBandKind k) {
        switch (k) {
        case ReportBandKind::PageHeader:
            return 0;
        case ReportBandKind::ReportTitle:
            return 1;
        case ReportBandKind::ReportSummary:
            return 3;
        case ReportBandKind::PageFooter:
            return 4;
        default:
            return 2;
        }
    };
    auto& bands = m_tmpl.pages[m_page].bands;
    int at = int(bands.size());
    // Walks back past bands of a higher rank, so the new band goes after the last band of the same
    // or lower rank. With header, title and summary present, a data band lands between title and
    // summary.
    while (at > 0 && rank(bands[at - 1].kind) > rank(kind))
        --at;
    bands.insert(at, b);
    m_selection.clear();
    m_selectedBand = at;
    commit();
    return at;
}

void DesignDocument::removeBand(int b)
{
    if (b < 0 || b >= page().bands.size())
        return;
    begin();
    m_tmpl.pages[m_page].bands.removeAt(b);
    m_selection.clear();
    m_selectedBand = -1;
    commit();
}

void DesignDocument::setBand(int b, const ReportBand& value)
{
    if (b < 0 || b >= page().bands.size())
        return;
    begin();
    ReportBand& target = band(b);
    // The band keeps its own objects, so setBand changes only the band's properties.
    const auto objects = target.objects;
    target = value;
    target.objects = objects;
    // A typed height, like a dragged one, never cuts into the objects: they keep their places.
    const double lowest = lowestObject(b);
    // A height above the bottom of the band's lowest object is kept as given, and a lower one is
    // raised to that bottom. The upper limit is the page height unless objects reach further down.
    target.height = qBound(lowest, target.height, qMax(lowest, page().height()));
    commit();
}

void DesignDocument::setPage(const ReportPageDef& value)
{
    begin();
    ReportPageDef& p = m_tmpl.pages[m_page];
    const auto bands = p.bands;
    p = value;
    p.bands = bands;
    // Paper sizes are held between 10 and 5000 mm, and the current page keeps its bands.
    p.paperWidth = qBound(10.0, p.paperWidth, 5000.0);
    p.paperHeight = qBound(10.0, p.paperHeight, 5000.0);
    commit();
}

ObjectRef DesignDocument::addObject(int b, ReportObjectKind kind, const QRectF& r)
{
    if (b < 0 || b >= page().bands.size())
        return {};
    begin();
    ReportObject o;
    o.kind = kind;
    o.fontFamily = QStringLiteral("Arial");
    o.fontSize = 10; // the designer's default: Arial 13 px
    o.left = snap(r.left());
    o.top = snap(r.top());
    // Lines may have zero width or height. Every other kind is at least 2 mm after snapping.
    o.width = qMax(snap(r.width()), kind == ReportObjectKind::Line ? 0.0 : 2.0);
    o.height = qMax(snap(r.height()), kind == ReportObjectKind::Line ? 0.0 : 2.0);
    if (kind == ReportObjectKind::Rect)
        o.frameLines = 15;
    if (kind == ReportObjectKind::Chart) {
        o.frameLines = 15;
        o.chart.dataset = QStringLiteral("PrintMessdaten");
        o.chart.bottom.title = QStringLiteral("h");
        o.chart.left.title = QStringLiteral("mA");
        // A new chart starts with one series, I_DRM_01A over ZEIT_STD, from PrintMessdaten.
        o.chart.series.append({QStringLiteral("i D"), QStringLiteral("ZEIT_STD"),
                               QStringLiteral("I_DRM_01A"), QString(), Qt::blue});
    }
    auto& objects = band(b).objects;
    // The name is unique across the whole template, not only within the band.
    o.name = uniqueName(objectKindName(kind));
    clampObject(b, o);
    objects.append(o);
    const ObjectRef ref{b, int(objects.size()) - 1};
    m_selection = {ref};
    m_selectedBand = b;
    commit();
    return ref;
}

ObjectRef DesignDocument::addText(int b, const QPointF& at, const QString& text)
{
    // The text is set after addObject has committed, yet undo still removes object and text
    // together, because the snapshot was taken before the object existed. changed is emitted again
    // so views show the text.
    const ObjectRef ref = addObject(b, ReportObjectKind::Text, QRectF(at, QSizeF(40, 5)));
    if (ReportObject* o = objectPtr(ref)) {
        o->text = text;
        emit changed();
    }
    return ref;
}

void DesignDocument::setObject(const ObjectRef& ref, const ReportObject& value)
{
    if (!object(ref))
        return;
    begin();
    ReportObject o = value;
    // Every new value is clamped to the object's band before it replaces the old one.
    clampObject(ref.band, o);
    *objectPtr(ref) = o;
    commit();
}

void DesignDocument::setObjectRect(const ObjectRef& ref, const QRectF& r, bool toGrid)
{
    const ReportObject* o = object(ref);
    if (!o)
        return;
    auto place = [&](double v) { return toGrid ? snap(v) : v; };
    ReportObject copy = *o;
    copy.left = place(r.left());
    copy.top = place(r.top());
    copy.width = place(r.width());
    copy.height = place(r.height());
    setObject(ref, copy);
}

void DesignDocument::moveSelection(double dx, double dy)
{
    if (m_selection.isEmpty())
        return;
    begin();
    for (const ObjectRef& r : m_selection) {
        ReportObject* o = objectPtr(r);
        // Moved objects stay in their own bands, because changing band is left to dragSelection.
        o->left = snap(o->left + dx);
        o->top = snap(o->top + dy);
        clampObject(r.band, *o);
    }
    commit();
}

int DesignDocument::dragTarget(const ObjectRef& ref, double dx, double dy) const
{
    const ReportObject* o = object(ref);
    if (!o)
        return -1;
    // The band is chosen by where the object's moved top-left corner lands. Outside every band the
    // object keeps its own band.
    const int target =
        bandAt(QPointF(page().marginLeft + o->left + dx, objectRect(ref).top() + dy));
    // Above the first or below the last band: it stays where it was.
    return target >= 0 ? target : ref.band;
}

void DesignDocument::dragSelection(double dx, double dy)
{
    if (m_selection.isEmpty())
        return;
    begin();
    // Where each object goes, worked out on the layout before anything moves.
    struct Move {
        ObjectRef from;
        int to;
        ReportObject o;
    };
    QVector<Move> moves;
    for (const ObjectRef& r : m_selection) {
        const int to = dragTarget(r, dx, dy);
        ReportObject o = *object(r);
        o.left = snap(o.left + dx);
        // The top is converted from the old band's origin to the target band's. An object at top 4
        // in a band starting at 30, dragged down by 20 into a band starting at 50, gets 30 + 4 +
        // 20 - 50 = 4.
        o.top = snap(bandTop(r.band) + o.top + dy - bandTop(to));
        moves.append({r, to, o});
    }
    // Objects that change band leave theirs highest index first, so the rest stay right.
    QVector<ObjectRef> leaving;
    for (const Move& m : moves)
        if (m.to != m.from.band)
            leaving.append(m.from);
    // Every target and position above was worked out before this first removal, so removing
    // objects cannot change where any of them goes.
    for (const ObjectRef& r : highestFirst(leaving))
        band(r.band).objects.removeAt(r.object);
    QVector<ObjectRef> selection;
    for (Move& m : moves) {
        clampObject(m.to, m.o);
        if (m.to == m.from.band) {
            // Its index may have shifted by objects that left before it.
            int index = m.from.object;
            for (const Move& other : moves)
                if (other.to != other.from.band && other.from.band == m.from.band &&
                    other.from.object < m.from.object)
                    --index;
            band(m.to).objects[index] = m.o;
            selection.append({m.to, index});
        } else {
            // Objects that change band are appended after the target band's existing objects.
            band(m.to).objects.append(m.o);
            selection.append({m.to, int(band(m.to).objects.size()) - 1});
        }
    }
    m_selection = selection;
    if (!selection.isEmpty())
        m_selectedBand = selection.first().band;
    commit();
}

double DesignDocument::lowestObject(int b) const
{
    double lowest = 0;
    // An empty band gives 0.
    for (const ReportObject& o : page().bands[b].objects)
        lowest = qMax(lowest, o.top + o.height);
    return lowest;
}

double DesignDocument::fitBandHeight(int b, double height) const
{
    if (b < 0 || b >= page().bands.size())
        return 0;
    // An empty band stays high enough to be seen and grabbed.
    const double lowest = qMax(2.0, lowestObject(b));
    // With a 1 mm grid and the lowest object ending at 8 mm, a drag to 5.4 gives 8 and a drag to
    // 12.4 gives 12.
    return qBound(lowest, snap(height), qMax(lowest, page().height()));
}

void DesignDocument::setBandHeight(int b, double height)
{
    if (b < 0 || b >= page().bands.size())
        return;
    const double fitted = fitBandHeight(b, height);
    // An unchanged height creates no undo step and keeps the selection.
    if (qFuzzyCompare(fitted, page().bands[b].height))
        return;
    begin();
    band(b).height = fitted;
    m_selection.clear();
    m_selectedBand = b;
    commit();
}

void DesignDocument::resizeSelection(double dw, double dh)
{
    if (m_selection.isEmpty())
        return;
    begin();
    for (const ObjectRef& r : m_selection) {
        ReportObject* o = objectPtr(r);
        o->width = qMax(0.0, snap(o->width + dw));
        o->height = qMax(0.0, snap(o->height + dh));
        clampObject(r.band, *o);
    }
    commit();
}

void DesignDocument::deleteSelection()
{
    if (m_selection.isEmpty())
        return;
    begin();
    // Removing from the highest reference down keeps the references still to be removed valid.
    for (const ObjectRef& r : highestFirst(m_selection))
        band(r.band).objects.removeAt(r.object);
    m_selection.clear();
    commit();
}

QString DesignDocument::copySelection() const
{
    // The copied objects travel as a one-page, one-band template in template XML, each keeping its
    // position within its own band.
    ReportTemplate clip;
    ReportBand b;
    b.kind = ReportBandKind::MasterData;
    for (const ObjectRef& r : m_selection)
        if (const ReportObject* o = object(r))
            b.objects.append(*o);
    clip.pages[0].bands.append(b);
    return QString::fromUtf8(TemplateXml::serialize(clip));
}

void DesignDocument::cutSelection(QString& clip)
{
    clip = copySelection();
    deleteSelection();
}

QVector<ObjectRef> DesignDocument::paste(const QString& clip, int b)
{
    ReportTemplate t;
    QString error;
    // Nothing is pasted into an invalid band or from text that does not parse as template XML.
    // Only the first band of the first page is read.
    if (b < 0 || b >= page().bands.size() || !TemplateXml::parse(clip.toUtf8(), t, error) ||
        t.pages.isEmpty() || t.pages[0].bands.isEmpty())
        return {};
    begin();
    QVector<ObjectRef> added;
    for (ReportObject o : t.pages[0].bands[0].objects) {
        // Pasted beside the original, so it can be seen.
        o.left += 2;
        o.top += 2;
        // Pasted objects get fresh names so that names stay unique. The selection becomes the
        // pasted objects, while the selected band is left unchanged.
        o.name = uniqueName(objectKindName(o.kind));
        clampObject(b, o);
        band(b).objects.append(o);
        added.append({b, int(band(b).objects.size()) - 1});
    }
    m_selection = added;
    commit();
    return added;
}

void DesignDocument::alignSelection(Align align)
{
    if (m_selection.size() < 2)
        return;
    begin();
    // The first selected object is the reference. Its values are copied before the loop, because
    // the loop also clamps it. Vertical alignment compares page coordinates, so objects in
    // different bands can line up.
    const ReportObject first = *objectPtr(m_selection.first());
    const double firstTop = bandTop(m_selection.first().band) + first.top;
    for (const ObjectRef& r : m_selection) {
        ReportObject* o = objectPtr(r);
        const double offset = bandTop(r.band);
        switch (align) {
        case Align::Left:
            o->left = first.left;
            break;
        case Align::Right:
            // Right edges line up: with the first object at left 10 and width 40, an object 15 mm
            // wide gets left 35.
            o->left = first.left + first.width - o->width;
            break;
        case Align::HCenter:
            o->left = first.left + (first.width - o->width) / 2;
            break;
        case Align::Top:
            o->top = firstTop - offset;
            break;
        case Align::Bottom:
            o->top = firstTop + first.height - o->height - offset;
            break;
        case Align::VCenter:
            o->top = firstTop + (first.height - o->height) / 2 - offset;
            break;
        }
        clampObject(r.band, *o);
    }
    commit();
}

void DesignDocument::sameSizeSelection(bool width, bool height)
{
    if (m_selection.size() < 2)
        return;
    begin();
    // Only the chosen dimensions are copied from the first selected object, and clamping may still
    // shrink a copy to fit its band.
    const ReportObject first = *objectPtr(m_selection.first());
    for (const ObjectRef& r : m_selection) {
        ReportObject* o = objectPtr(r);
        if (width)
            o->width = first.width;
        if (height)
            o->height = first.height;
        clampObject(r.band, *o);
    }
    commit();
}

void DesignDocument::undo()
{
    step(m_undo, m_redo);
}
void DesignDocument::redo()
{
    step(m_redo, m_undo);
}

void DesignDocument::step(QVector<State>& from, QVector<State>& to)
{
    if (from.isEmpty())
        return;
    // The current state goes onto the other stack before the restore, so undo and redo hand states
    // back and forth one step at a time.
    to.append({m_tmpl, m_selection});
    const State s = from.takeLast();
    m_tmpl = s.tmpl;
    m_selection = s.selection;
    // The restored template may have fewer pages than the current index.
    m_page = qMin(m_page, int(m_tmpl.pages.size()) - 1);
    if (!m_selection.isEmpty()) // the band panel must not show a band the selection left
        m_selectedBand = m_selection.first().band;
    // Every undo and redo counts as a change, even one that returns to the saved state.
    m_modified = true;
    dropInvalidSelection();
    emit changed();
    emit selectionChanged();
}

bool DesignDocument::save(QString& error)
{
    if (!TemplateXml::save(m_path, m_tmpl, error))
        return false;
    m_modified = false;
    emit changed();
    return true;
}

bool DesignDocument::saveAs(const QString& path, QString& error)
{
    const QString old = m_path;
    m_path = path;
    if (save(error))
        return true;
    // A failed save restores the old path, so the next save goes back to where the document came
    // from.
    m_path = old;
    return false;
}
