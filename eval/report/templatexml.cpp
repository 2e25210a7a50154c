/*
 * Reads and writes report templates as XML: a root element holding page elements, pages holding
 * band elements, and bands holding objects whose element name is their kind. Reader walks the
 * stream depth-first with readNextStartElement and fills a fresh ReportTemplate. It stops with a
 * German message at the first unknown element, bad paper size, unknown band kind or axis, or XML
 * error. Bad numbers fall back to defaults and are remembered; the first one fails the read once
 * its page is finished. serialize writes the same layout, and save writes through QSaveFile so the
 * file on disk is replaced only on commit.
 */
#include "templatexml.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cmath>

namespace
{
const char* const RootName = "kelmreport";

QString num(double v)
{
    // Ten significant digits keep values like 0.2 short in the file: 0.2 writes "0.2", and
    // 1234.56789012 writes "1234.56789".
    return QString::number(v, 'g', 10);
}

QString alignText(Qt::Alignment a)
{
    // Horizontal centre wins over right, and right over justify. The result is
    // "horizontal,vertical", e.g. "right,bottom".
    QString h = a & Qt::AlignHCenter   ? "center"
                : a & Qt::AlignRight   ? "right"
                : a & Qt::AlignJustify ? "justify"
                                       : "left";
    QString v = a & Qt::AlignVCenter ? "center" : a & Qt::AlignBottom ? "bottom" : "top";
    return h + "," + v;
}

Qt::Alignment alignFrom(const QString& text)
{
    Qt::Alignment a;
    const QStringList parts = text.split(',');
    const QString h = parts.value(0).trimmed().toLower();
    const QString v = parts.value(1).trimmed().toLower();
    // Missing or unknown words give left and top, so an absent align attribute reads as left,top,
    // the same as the ReportObject default.
    a |= h == "center"    ? Qt::AlignHCenter
         : h == "right"   ? Qt::AlignRight
         : h == "justify" ? Qt::AlignJustify
                          : Qt::AlignLeft;
    a |= v == "center" ? Qt::AlignVCenter : v == "bottom" ? Qt::AlignBottom : Qt::AlignTop;
    return a;
}

// Each side bit becomes one letter in the fixed order l, t, r, b: bits 1 and 4 give "lr".
QString frameText(int lines)
{
    QString s;
    if (lines & 1)
        s += 'l';
    if (lines & 2)
        s += 't';
    if (lines & 4)
        s += 'r';
    if (lines & 8)
        s += 'b';
    return s;
}

int frameFrom(const QString& text)
{
    int lines = 0;
    // The inverse of frameText. Case is ignored, other characters are skipped, and repeated
    // letters do nothing more.
    for (QChar c : text.toLower()) {
        if (c == 'l')
            lines |= 1;
        if (c == 't')
            lines |= 2;
        if (c == 'r')
            lines |= 4;
        if (c == 'b')
            lines |= 8;
    }
    return lines;
}

class Reader
{
public:
    explicit Reader(const QByteArray& data) : m_xml(data) {}

    bool read(ReportTemplate& t, QString& error)
    {
        if (!m_xml.readNextStartElement()) {
            // readNextStartElement returns false both for an XML error and for a document without
            // elements; the two cases get different messages.
            error = m_xml.hasError() ? xmlError() : QStringLiteral("die Datei ist leer");
            return false;
        }
        if (m_xml.name() != QLatin1String(RootName)) {
            error = QStringLiteral(
                        "keine Vorlage dieses Reportprogramms (Wurzelelement „%1“, erwartet „%2“)")
                        .arg(m_xml.name().toString(), RootName);
            return false;
        }
        // Resetting t and then clearing its pages drops both the title and the one default page
        // before the file's pages are added.
        t = ReportTemplate();
        t.pages.clear();
        t.title = attr("title");
        while (m_xml.readNextStartElement()) {
            // Every child of the root must be a page; any other element stops the whole read.
            if (m_xml.name() != QLatin1String("page"))
                return unknown("Element", error);
            ReportPageDef p;
            if (!readPage(p, error))
                return false;
            t.pages.append(p);
        }
        // The loop also ends on an XML error, so the error is checked here rather than inside the
        // loop.
        if (m_xml.hasError()) {
            error = xmlError();
            return false;
        }
        // A template without pages gets one default A4 page, matching a new ReportTemplate.
        if (t.pages.isEmpty())
            t.pages.append(ReportPageDef());
        return true;
    }

private:
    QString attr(const char* name, const QString& def = QString()) const
    {
        const auto a = m_xml.attributes();
        // An attribute that is present but empty returns the empty string, not def.
        return a.hasAttribute(QLatin1String(name)) ? a.value(QLatin1String(name)).toString() : def;
    }
    double number(const char* name, double def)
    {
        const QString s = attr(name);
        // An absent or empty attribute gives the default without any message.
        if (s.isEmpty())
            return def;
        bool ok = false;
        const double v = s.toDouble(&ok);
        // "nan", "inf" and sizes of kilometres would pass the reader but no page can hold them.
        if (ok && !(std::isfinite(v) && std::abs(v) <= 100'000))
            ok = false;
        // Only the first bad number is kept, with its attribute and line; the value read falls
        // back to def, e.g. a size of "1e6" reads as the default.
        if (!ok && m_badNumber.isEmpty())
            m_badNumber = QStringLiteral("ungültige Zahl „%1“ im Attribut %2 (Zeile %3)")
                              .arg(s, name)
                              .arg(m_xml.lineNumber());
        return ok ? v : def;
    }
    bool flag(const char* name, bool def) const
    {
        const QString s = attr(name).trimmed().toLower();
        if (s.isEmpty())
            return def;
        // Only "1", "true" and "ja" count as true, regardless of case; any other non-empty text,
        // such as "yes", is false.
        return s == "1" || s == "true" || s == "ja";
    }
    QColor color(const char* name, const QColor& def) const
    {
        const QString s = attr(name);
        if (s.isEmpty())
            return def;
        // Text that QColor::fromString cannot parse also falls back to def.
        const QColor c = QColor::fromString(s);
        return c.isValid() ? c : def;
    }
    QString xmlError() const
    {
        return QStringLiteral("kein gültiges XML in Zeile %1, Spalte %2: %3")
            .arg(m_xml.lineNumber())
            .arg(m_xml.columnNumber())
            .arg(m_xml.errorString());
    }
    bool unknown(const char* what, QString& error)
    {
        error = QStringLiteral("unbekanntes %1 „%2“ in Zeile %3")
                    .arg(what, m_xml.name().toString())
                    .arg(m_xml.lineNumber());
        return false;
    }
    bool checkNumbers(QString& error)
    {
        if (m_badNumber.isEmpty())
            return true;
        error = m_badNumber;
        return false;
    }

    bool readPage(ReportPageDef& p, QString& error)
    {
        // Without a name attribute the page keeps the ReportPageDef default name.
        p.name = attr("name", p.name);
        p.paperWidth = number("paperWidth", 210);
        p.paperHeight = number("paperHeight", 297);
        p.landscape = attr("orientation").compare("landscape", Qt::CaseInsensitive) == 0;
        p.marginLeft = number("marginLeft", 10);
        p.marginTop = number("marginTop", 10);
        p.marginRight = number("marginRight", 10);
        p.marginBottom = number("marginBottom", 10);
        // The paper size check sees the values after number() has applied its fallbacks, and
        // rejects anything outside 10 to 5000 mm at once.
        if (p.paperWidth < 10 || p.paperHeight < 10 || p.paperWidth > 5000 ||
            p.paperHeight > 5000) {
            error = QStringLiteral("ungültiges Papierformat %1 × %2 mm (Zeile %3)")
                        .arg(p.paperWidth)
                        .arg(p.paperHeight)
                        .arg(m_xml.lineNumber());
            return false;
        }
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() != QLatin1String("band"))
                return unknown("Element", error);
            ReportBand b;
            const QString kind = attr("kind");
            // A missing kind attribute is an empty name and fails here, like an unknown one.
            if (!bandKindFromName(kind, b.kind)) {
                error = QStringLiteral("unbekannter Bereich „%1“ in Zeile %2")
                            .arg(kind)
                            .arg(m_xml.lineNumber());
                return false;
            }
            b.name = attr("name");
            // Negative band heights are clamped to zero.
            b.height = qMax(0.0, number("height", 10));
            b.dataset = attr("dataset");
            b.stretch = flag("stretch", false);
            // Each child of a band is an object named by its element, e.g. "text" or "chart"; an
            // unknown name stops the read.
            while (m_xml.readNextStartElement()) {
                ReportObject o;
                if (!objectKindFromName(m_xml.name().toString(), o.kind))
                    return unknown("Objekt", error);
                if (!readObject(o, error))
                    return false;
                b.objects.append(o);
            }
            p.bands.append(b);
        }
        // Bad numbers anywhere in the page, its bands or its objects are reported only after the
        // whole page has been read.
        return checkNumbers(error);
    }

    bool readObject(ReportObject& o, QString& error)
    {
        o.name = attr("name");
        o.left = number("left", 0);
        o.top = number("top", 0);
        o.width = number("width", 0);
        o.height = number("height", 0);
        o.fontFamily = attr("font", o.fontFamily);
        // The font size is clamped to 1 to 400 points, after number()'s range check.
        o.fontSize = qBound(1.0, number("size", o.fontSize), 400.0);
        o.bold = flag("bold", false);
        o.italic = flag("italic", false);
        o.underline = flag("underline", false);
        o.align = alignFrom(attr("align"));
        o.wordWrap = flag("wordWrap", true);
        o.stretch = flag("stretch", false);
        o.format = attr("format");
        // A rectangle without a frame attribute gets all four sides. An explicit empty frame reads
        // as no sides, because attr returns the empty value rather than the default.
        o.frameLines = o.kind == ReportObjectKind::Rect ? frameFrom(attr("frame", "ltrb"))
                                                        : frameFrom(attr("frame"));
        o.frameWidth = qBound(0.0, number("frameWidth", 0.2), 50.0);
        o.frameColor = color("frameColor", Qt::black);
        o.textColor = color("color", Qt::black);
        o.fillColor = color("fill", QColor());
        switch (o.kind) {
        case ReportObjectKind::Text:
            // ErrorOnUnexpectedElement turns a nested element inside a text into a stream error,
            // which the hasError check below reports.
            o.text = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
            break;
        case ReportObjectKind::Picture:
            o.picture = QByteArray::fromBase64(
                m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement).toLatin1());
            break;
        case ReportObjectKind::Chart:
            if (!readChart(o.chart, error))
                return false;
            break;
        default:
            // Lines and rectangles have no content, so any children they have are skipped.
            m_xml.skipCurrentElement();
        }
        // Catches errors raised while reading the content, including those from readChart's child
        // loop.
        if (m_xml.hasError()) {
            error = xmlError();
            return false;
        }
        return true;
    }

    bool readChart(ChartDef& c, QString& error)
    {
        c.dataset = attr("dataset");
        c.title = attr("title");
        c.legend = flag("legend", false);
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == QLatin1String("axis")) {
                const QString which = attr("which").toLower();
                ChartAxisDef* a = which == "bottom"  ? &c.bottom
                                  : which == "left"  ? &c.left
                                  : which == "right" ? &c.right
                                                     : nullptr;
                // Only bottom, left and right name an axis, regardless of case; a missing or
                // unknown which stops the read.
                if (!a) {
                    error = QStringLiteral("unbekannte Achse „%1“ in Zeile %2")
                                .arg(attr("which"))
                                .arg(m_xml.lineNumber());
                    return false;
                }
                a->title = attr("title");
                a->minExpr = attr("min");
                a->maxExpr = attr("max");
                a->format = attr("format");
                a->grid = flag("grid", false);
                // The axis is read entirely from its attributes, and any children are skipped.
                m_xml.skipCurrentElement();
            } else if (m_xml.name() == QLatin1String("series")) {
                ChartSeriesDef s;
                s.title = attr("title");
                s.xExpr = attr("x");
                s.yExpr = attr("y");
                s.visibleExpr = attr("visible");
                s.color = color("color", Qt::blue);
                // Any value other than "right", including a missing one, puts the series on the
                // left axis.
                s.rightAxis = attr("axis").compare("right", Qt::CaseInsensitive) == 0;
                s.stairs = flag("stairs", false);
                c.series.append(s);
                m_xml.skipCurrentElement();
            } else {
                return unknown("Diagrammelement", error);
            }
        }
        // An XML error inside the chart ends this loop and is reported by readObject's hasError
        // check.
        return true;
    }

    QXmlStreamReader m_xml;
    QString m_badNumber;
};

void writeAxis(QXmlStreamWriter& w, const char* which, const ChartAxisDef& a)
{
    w.writeEmptyElement("axis");
    w.writeAttribute("which", which);
    w.writeAttribute("title", a.title);
    // min and max are always written, even when empty; on reading, empty means an automatic limit.
    w.writeAttribute("min", a.minExpr);
    w.writeAttribute("max", a.maxExpr);
    if (!a.format.isEmpty())
        w.writeAttribute("format", a.format);
    w.writeAttribute("grid", a.grid ? "1" : "0");
}

void writeObject(QXmlStreamWriter& w, const ReportObject& o)
{
    // The element name comes from objectKindName, so the reader's objectKindFromName maps it back
    // to the same kind.
    w.writeStartElement(objectKindName(o.kind));
    if (!o.name.isEmpty())
        w.writeAttribute("name", o.name);
    w.writeAttribute("left", num(o.left));
    w.writeAttribute("top", num(o.top));
    w.writeAttribute("width", num(o.width));
    w.writeAttribute("height", num(o.height));
    // Every kind except Line writes a frame attribute, even an empty one, which lets a rectangle
    // with no sides survive a reload. Lines omit it and read back as 0.
    const bool framed = o.kind == ReportObjectKind::Text || o.kind == ReportObjectKind::Rect ||
                        o.kind == ReportObjectKind::Picture || o.kind == ReportObjectKind::Chart;
    if (framed)
        w.writeAttribute("frame", frameText(o.frameLines));
    // frameWidth and frameColor are written for every kind, because lines draw with them.
    w.writeAttribute("frameWidth", num(o.frameWidth));
    w.writeAttribute("frameColor", o.frameColor.name());
    if (o.fillColor.isValid())
        w.writeAttribute("fill", o.fillColor.name(QColor::HexArgb));
    switch (o.kind) {
    case ReportObjectKind::Text:
        w.writeAttribute("font", o.fontFamily);
        w.writeAttribute("size", num(o.fontSize));
        if (o.bold)
            w.writeAttribute("bold", "1");
        if (o.italic)
            w.writeAttribute("italic", "1");
        if (o.underline)
            w.writeAttribute("underline", "1");
        w.writeAttribute("color", o.textColor.name());
        w.writeAttribute("align", alignText(o.align));
        // wordWrap is always written because the reader's default for it is true, so a false value
        // must appear explicitly.
        w.writeAttribute("wordWrap", o.wordWrap ? "1" : "0");
        w.writeAttribute("stretch", o.stretch ? "1" : "0");
        if (!o.format.isEmpty())
            w.writeAttribute("format", o.format);
        // The text becomes character data, escaped by the writer, and is read back by
        // readElementText.
        w.writeCharacters(o.text);
        break;
    case ReportObjectKind::Picture:
        // The picture bytes are written as Base64 text, which the reader decodes with fromBase64.
        w.writeCharacters(QString::fromLatin1(o.picture.toBase64()));
        break;
    case ReportObjectKind::Chart: {
        const ChartDef& c = o.chart;
        w.writeAttribute("dataset", c.dataset);
        w.writeAttribute("title", c.title);
        w.writeAttribute("legend", c.legend ? "1" : "0");
        writeAxis(w, "bottom", c.bottom);
        writeAxis(w, "left", c.left);
        writeAxis(w, "right", c.right);
        for (const ChartSeriesDef& s : c.series) {
            w.writeEmptyElement("series");
            w.writeAttribute("title", s.title);
            w.writeAttribute("x", s.xExpr);
            w.writeAttribute("y", s.yExpr);
            if (!s.visibleExpr.isEmpty())
                w.writeAttribute("visible", s.visibleExpr);
            w.writeAttribute("color", s.color.name());
            w.writeAttribute("axis", s.rightAxis ? "right" : "left");
            if (s.stairs)
                w.writeAttribute("stairs", "1");
        }
        break;
    }
    default:
        break;
    }
    w.writeEndElement();
}
} // namespace

bool TemplateXml::parse(const QByteArray& data, ReportTemplate& result, QString& error)
{
    // Whitespace-only input is rejected before any XML is parsed, with the same message as an
    // empty document.
    if (data.trimmed().isEmpty()) {
        error = QStringLiteral("die Datei ist leer");
        return false;
    }
    Reader reader(data);
    ReportTemplate t;
    if (!reader.read(t, error))
        return false;
    // result is assigned only after a full successful read, so a failed parse leaves the caller's
    // template unchanged.
    result = t;
    return true;
}

bool TemplateXml::load(const QString& path, ReportTemplate& result, QString& error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Reportvorlage %1 kann nicht gelesen werden: %2")
                    .arg(QFileInfo(path).absoluteFilePath(), f.errorString());
        return false;
    }
    QString what;
    if (!parse(f.readAll(), result, what)) {
        // Parse errors are prefixed with the template's absolute path.
        error =
            QStringLiteral("Reportvorlage %1: %2").arg(QFileInfo(path).absoluteFilePath(), what);
        return false;
    }
    return true;
}

QByteArray TemplateXml::serialize(const ReportTemplate& t)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    // Nested elements are indented by one space per level.
    w.setAutoFormattingIndent(1);
    w.writeStartDocument();
    w.writeStartElement(RootName);
    w.writeAttribute("version", "1");
    // An empty title is left out and reads back as empty.
    if (!t.title.isEmpty())
        w.writeAttribute("title", t.title);
    for (const ReportPageDef& p : t.pages) {
        w.writeStartElement("page");
        w.writeAttribute("name", p.name);
        w.writeAttribute("paperWidth", num(p.paperWidth));
        w.writeAttribute("paperHeight", num(p.paperHeight));
        w.writeAttribute("orientation", p.landscape ? "landscape" : "portrait");
        w.writeAttribute("marginLeft", num(p.marginLeft));
        w.writeAttribute("marginTop", num(p.marginTop));
        w.writeAttribute("marginRight", num(p.marginRight));
        w.writeAttribute("marginBottom", num(p.marginBottom));
        for (const ReportBand& b : p.bands) {
            w.writeStartElement("band");
            w.writeAttribute("kind", bandKindName(b.kind));
            if (!b.name.isEmpty())
                w.writeAttribute("name", b.name);
            w.writeAttribute("height", num(b.height));
            // An empty dataset is left out and reads back as empty.
            if (!b.dataset.isEmpty())
                w.writeAttribute("dataset", b.dataset);
            if (b.stretch)
                w.writeAttribute("stretch", "1");
            for (const ReportObject& o : b.objects)
                writeObject(w, o);
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

bool TemplateXml::save(const QString& path, const ReportTemplate& t, QString& error)
{
    QSaveFile f(path);
    // Failing to open, to write or to commit all take this path; QSaveFile leaves the existing
    // file untouched unless commit succeeds.
    if (!f.open(QIODevice::WriteOnly) || f.write(serialize(t)) < 0 || !f.commit()) {
        error = QStringLiteral("Reportvorlage %1 kann nicht gespeichert werden: %2")
                    .arg(QFileInfo(path).absoluteFilePath(), f.errorString());
        return false;
    }
    return true;
}
