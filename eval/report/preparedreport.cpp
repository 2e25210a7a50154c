/*
 * Writes a prepared report to a versioned binary file and reads it back. While reading, it checks
 * that damaged input cannot cause huge allocations, bad colours or out-of-range indexes. The file
 * holds a header, then styles, pictures and messages, then each chart with its series and columns,
 * then each page with its items, and load reads them in exactly that order. Loading fills a
 * separate report and copies it over this one only when the stream is intact and every size and
 * index checks out. findText searches the pages for a string, starting anywhere and wrapping
 * round.
 */
#include "preparedreport.h"

#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cmath>

namespace
{
const quint32 Magic = 0x4B524550; // "KREP"
// load rejects any file whose first two values differ from these.
const quint32 Version = 1;
} // namespace

namespace
{
// Qt takes a colour's kind byte as it comes, and an unknown kind is a value of the enum that
// every colour function trips over; so the bytes are checked before Qt reads them.
void readColor(QDataStream& s, QColor& color)
{
    constexpr int Size = 11; // kind, alpha, three components, padding
    QByteArray raw(Size, Qt::Uninitialized);
    // A short read marks the stream as read past its end, which load's status checks then treat as
    // damage.
    if (s.readRawData(raw.data(), Size) != Size) {
        s.setStatus(QDataStream::ReadPastEnd);
        return;
    }
    const qint8 kind = qint8(raw[0]);
    // Only kinds from Invalid through ExtendedRgb get through; anything else marks the stream
    // corrupt and leaves the colour unchanged.
    if (kind < qint8(QColor::Invalid) || kind > qint8(QColor::ExtendedRgb)) {
        s.setStatus(QDataStream::ReadCorruptData);
        return;
    }
    // Qt decodes the checked bytes from a private stream set to the same version, while the main
    // stream has already moved past them.
    QDataStream bytes(raw);
    bytes.setVersion(s.version());
    bytes >> color;
}
} // namespace

// Found by argument lookup from Qt's container streaming, so outside the unnamed namespace.
QDataStream& operator<<(QDataStream& s, const PreparedStyle& st)
{
    return s << st.fontFamily << st.fontSize << st.bold << st.italic << st.underline << st.textColor
             << int(st.align) << st.wordWrap << st.frameLines << st.frameWidth << st.frameColor
             << st.fillColor;
}
// Reads fields in the order operator<< writes them; colours go through readColor so a bad kind
// byte is caught.
QDataStream& operator>>(QDataStream& s, PreparedStyle& st)
{
    int align = 0;
    s >> st.fontFamily >> st.fontSize >> st.bold >> st.italic >> st.underline;
    readColor(s, st.textColor);
    s >> align >> st.wordWrap >> st.frameLines >> st.frameWidth;
    readColor(s, st.frameColor);
    readColor(s, st.fillColor);
    st.align = Qt::Alignment(align);
    return s;
}
QDataStream& operator<<(QDataStream& s, const PreparedAxis& a)
{
    return s << a.title << a.min << a.max << a.format << a.grid;
}
QDataStream& operator>>(QDataStream& s, PreparedAxis& a)
{
    return s >> a.title >> a.min >> a.max >> a.format >> a.grid;
}

namespace
{

void writeColumn(QDataStream& s, const ReportColumn& c)
{
    // A null column is written with count 0, so it loads back as an empty column, not a null one.
    const quint32 n = c ? quint32(c->size()) : 0;
    s << n;
    for (quint32 i = 0; i < n; ++i)
        s << (*c)[i];
}
// The file's own counts are not trusted: memory is taken only for what the file still holds.
ReportColumn readColumn(QDataStream& s)
{
    quint32 n = 0;
    s >> n;
    auto c = std::make_shared<std::vector<double>>();
    if (s.status() != QDataStream::Ok)
        return c;
    // At most 50 million values (400 MB), and never more than the bytes still left: a count of
    // 1000 needs 8000 bytes remaining. A stream without a device skips the second check.
    if (n > 50'000'000 ||
        (s.device() && quint64(s.device()->bytesAvailable()) < quint64(n) * sizeof(double))) {
        s.setStatus(QDataStream::ReadCorruptData);
        return c;
    }
    c->resize(n);
    for (quint32 i = 0; i < n; ++i)
        s >> (*c)[i];
    return c;
}
// Qt's container reading reserves the stored count at once, so a damaged count would ask
// for gigabytes; here the list grows only by what is really read.
template <typename List> void readList(QDataStream& s, List& list)
{
    list.clear();
    quint32 n = 0;
    s >> n;
    // Reading stops at the first failure and the failed item is not kept; load checks the stream
    // status afterwards.
    for (quint32 i = 0; i < n && s.status() == QDataStream::Ok; ++i) {
        typename List::value_type item;
        s >> item;
        if (s.status() == QDataStream::Ok)
            list.append(item);
    }
}

// Sizes and positions in mm far beyond anything a template lays out, or not numbers at all,
// come only from a damaged file; drawing them would overflow the device's coordinates.
constexpr double LargestMm = 10'000'000;

bool sane(double v, double low, double high)
{
    return std::isfinite(v) && v >= low && v <= high;
}

bool sane(const QRectF& r)
{
    return sane(r.x(), -LargestMm, LargestMm) && sane(r.y(), -LargestMm, LargestMm) &&
           sane(r.width(), -LargestMm, LargestMm) && sane(r.height(), -LargestMm, LargestMm);
}

bool sane(const PreparedAxis& a)
{
    // NaN is allowed because it means an automatic axis limit; infinities are rejected.
    return (std::isnan(a.min) || std::isfinite(a.min)) &&
           (std::isnan(a.max) || std::isfinite(a.max));
}

} // namespace

bool PreparedReport::save(const QString& path, QString& error) const
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        error = QStringLiteral("Report %1 kann nicht gespeichert werden: %2")
                    .arg(path, f.errorString());
        return false;
    }
    QDataStream s(&f);
    // load sets the same stream version, so numbers, strings and colours are encoded the same way
    // in both directions.
    s.setVersion(QDataStream::Qt_6_0);
    s << Magic << Version << styles << pictures << messages;
    s << quint32(charts.size());
    for (const PreparedChart& c : charts) {
        s << c.title << c.legend << c.bottom << c.left << c.right << quint32(c.series.size());
        for (const PreparedSeries& ser : c.series) {
            s << ser.title << ser.color << ser.rightAxis << ser.stairs;
            writeColumn(s, ser.x);
            writeColumn(s, ser.y);
        }
    }
    s << quint32(pages.size());
    for (const PreparedPage& p : pages) {
        s << p.width << p.height << quint32(p.items.size());
        // The kind is written as one byte and style and ref as 32-bit ints, the same fixed widths
        // load reads back.
        for (const PreparedItem& it : p.items)
            s << quint8(it.kind) << qint32(it.style) << qint32(it.ref) << it.rect << it.text;
    }
    // Any stream error stops before commit, so a partly written file never replaces the target.
    if (s.status() != QDataStream::Ok || !f.commit()) {
        error = QStringLiteral("Report %1 kann nicht gespeichert werden: %2")
                    .arg(path, f.errorString());
        return false;
    }
    return true;
}

bool PreparedReport::load(const QString& path, QString& error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error =
            QStringLiteral("Report %1 kann nicht gelesen werden: %2").arg(path, f.errorString());
        return false;
    }
    QDataStream s(&f);
    s.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0, version = 0;
    s >> magic >> version;
    if (magic != Magic || version != Version) {
        error = QStringLiteral("%1 ist kein gespeicherter Report dieses Programms")
                    .arg(QFileInfo(path).fileName());
        return false;
    }
    // Everything is read into a fresh report, so a failed load leaves this one unchanged.
    PreparedReport r;
    readList(s, r.styles);
    readList(s, r.pictures);
    readList(s, r.messages);
    quint32 n = 0;
    s >> n;
    // Each loop also stops as soon as the stream fails, so a damaged count cannot drive further
    // reads.
    for (quint32 i = 0; i < n && s.status() == QDataStream::Ok; ++i) {
        PreparedChart c;
        quint32 count = 0;
        s >> c.title >> c.legend >> c.bottom >> c.left >> c.right >> count;
        for (quint32 k = 0; k < count && s.status() == QDataStream::Ok; ++k) {
            PreparedSeries ser;
            s >> ser.title;
            readColor(s, ser.color);
            s >> ser.rightAxis >> ser.stairs;
            ser.x = readColumn(s);
            ser.y = readColumn(s);
            c.series.append(ser);
        }
        r.charts.append(c);
    }
    s >> n;
    for (quint32 i = 0; i < n && s.status() == QDataStream::Ok; ++i) {
        PreparedPage p;
        quint32 count = 0;
        s >> p.width >> p.height >> count;
        for (quint32 k = 0; k < count && s.status() == QDataStream::Ok; ++k) {
            PreparedItem it;
            quint8 kind = 0;
            qint32 style = 0, ref = -1;
            s >> kind >> style >> ref >> it.rect >> it.text;
            // An unknown kind byte is clamped to Chart, which then has to pass the chart index
            // check below.
            it.kind = PreparedItem::Kind(qMin<quint8>(kind, quint8(PreparedItem::Kind::Chart)));
            it.style = style;
            it.ref = ref;
            p.items.append(it);
        }
        r.pages.append(p);
    }
    // Indexes must point inside the tables, whatever the file says.
    bool consistent = s.status() == QDataStream::Ok;
    for (const PreparedStyle& st : r.styles)
        consistent &= sane(st.fontSize, 0, 1000) && sane(st.frameWidth, 0, 1000);
    for (const PreparedChart& c : r.charts)
        consistent &= sane(c.bottom) && sane(c.left) && sane(c.right);
    for (const PreparedPage& p : r.pages) {
        consistent &= sane(p.width, 1, LargestMm) && sane(p.height, 1, LargestMm);
        for (const PreparedItem& it : p.items) {
            consistent &= sane(it.rect);
            // Style 0 is accepted even when there are no styles, because the renderer then falls
            // back to its default style. With no styles only 0 passes; with three styles, 0 to 2
            // pass.
            if (it.style < 0 || it.style >= qMax<qsizetype>(1, r.styles.size()))
                consistent = false;
            if (it.kind == PreparedItem::Kind::Picture &&
                (it.ref < 0 || it.ref >= r.pictures.size()))
                consistent = false;
            if (it.kind == PreparedItem::Kind::Chart && (it.ref < 0 || it.ref >= r.charts.size()))
                consistent = false;
        }
    }
    if (!consistent) {
        error = QStringLiteral("Report %1 ist beschädigt").arg(QFileInfo(path).fileName());
        return false;
    }
    *this = r;
    return true;
}

int PreparedReport::findText(const QString& text, int fromPage) const
{
    // Empty search text, or a report with no pages, finds nothing.
    if (text.isEmpty() || pages.isEmpty())
        return -1;
    const int n = pageCount();
    for (int k = 0; k < n; ++k) {
        // The start page is taken modulo n and made non-negative, so any fromPage works. With 5
        // pages, fromPage 7 starts at page 2 and fromPage −1 starts at page 4.
        const int p = ((fromPage % n) + n + k) % n;
        for (const PreparedItem& it : pages[p].items) {
            // A chart is matched by its title, and every other kind of item by its text.
            const QString& shown =
                it.kind == PreparedItem::Kind::Chart && it.ref >= 0 && it.ref < charts.size()
                    ? charts[it.ref].title
                    : it.text;
            if (shown.contains(text, Qt::CaseInsensitive))
                return p;
        }
    }
    return -1;
}
