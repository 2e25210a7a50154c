/*
 * Holds an INI file as ordered sections of lines. load parses text and lines/text write it back.
 * read, write and entries locate sections and keys without regard to letter case, through find and
 * findKey. Lines without '=' are kept raw and written back unchanged. Comments and blank lines are
 * dropped at load, so they do not survive a rewrite.
 */
#include "iniimage.h"

void IniImage::load(const QString& text)
{
    m_sections.clear();
    int current = -1;
    // Splits on '\n' only; trimming then removes the '\r' of CR LF files.
    const QStringList raw = text.split(QChar('\n'));
    for (const QString& r : raw) {
        const QString line = r.trimmed();
        if (line.isEmpty() || line.startsWith(QChar(';')))
            continue;
        if (line.size() >= 2 && line.startsWith(QChar('[')) && line.endsWith(QChar(']'))) {
            const QString name = line.mid(1, line.size() - 2).trimmed();
            // A section that occurs twice is one section; its later lines follow the first.
            current = find(name);
            if (current < 0) {
                m_sections.append(Section{name, {}});
                current = m_sections.size() - 1;
            }
            continue;
        }
        // Lines before the first header have no section and are lost.
        if (current < 0)
            continue;
        Line l;
        // Only the first '=' splits: "a=b=c" has key "a" and value "b=c".
        const int eq = line.indexOf(QChar('='));
        if (eq >= 0) {
            l.entry = true;
            l.key = line.left(eq).trimmed();
            l.value = line.mid(eq + 1).trimmed();
        } else {
            l.raw = line;
        }
        m_sections[current].lines.append(l);
    }
}

QStringList IniImage::lines() const
{
    QStringList out;
    for (const Section& s : m_sections) {
        // Example: one section "S" with "k=v" gives "[S]", "k=v" and "".
        out.append(QChar('[') + s.name + QChar(']'));
        for (const Line& l : s.lines)
            out.append(l.entry ? l.key + QChar('=') + l.value : l.raw);
        out.append(QString());
    }
    return out;
}

QString IniImage::text() const
{
    const QStringList l = lines();
    // An empty image gives an empty string rather than a lone CR LF. Otherwise the last empty line
    // yields a trailing blank line.
    return l.isEmpty() ? QString() : l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

int IniImage::find(const QString& section) const
{
    for (int i = 0; i < m_sections.size(); ++i) {
        if (m_sections.at(i).name.compare(section, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int IniImage::findKey(const Section& s, const QString& key)
{
    for (int i = 0; i < s.lines.size(); ++i) {
        const Line& l = s.lines.at(i);
        // The first matching key wins; a later duplicate stays in the lines but is never read or
        // updated.
        if (l.entry && l.key.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool IniImage::hasSection(const QString& section) const
{
    return find(section) >= 0;
}

bool IniImage::read(const QString& section, const QString& key, QString* value) const
{
    const int s = find(section);
    if (s < 0)
        return false;
    const int k = findKey(m_sections.at(s), key);
    if (k < 0)
        return false;
    *value = m_sections.at(s).lines.at(k).value;
    return true;
}

namespace
{

// A line break inside a key or value would turn the rest into lines of their own (even new
// sections) at the next load.
QString oneLine(QString t)
{
    t.replace(QChar('\r'), QChar(' '));
    t.replace(QChar('\n'), QChar(' '));
    return t;
}

} // namespace

// Each part is made single-line before lookup, so the stored and compared texts match what a
// reload would see.
bool IniImage::write(const QString& sectionIn, const QString& keyIn, const QString& valueIn)
{
    const QString section = oneLine(sectionIn);
    const QString key = oneLine(keyIn);
    const QString value = oneLine(valueIn);
    int s = find(section);
    if (s < 0) {
        m_sections.append(Section{section, {}});
        s = m_sections.size() - 1;
    }
    Section& sec = m_sections[s];
    const int k = findKey(sec, key);
    if (k >= 0) {
        // Values compare case-sensitively; an equal value reports no change. A replaced entry
        // keeps its key's original spelling.
        if (sec.lines.at(k).value == value)
            return false;
        sec.lines[k].value = value;
        return true;
    }
    Line l;
    l.entry = true;
    l.key = key;
    l.value = value;
    sec.lines.append(l);
    return true;
}

QVector<std::pair<QString, QString>> IniImage::entries(const QString& section) const
{
    QVector<std::pair<QString, QString>> out;
    const int s = find(section);
    if (s < 0)
        return out;
    // Entries come back in file order, duplicate keys included.
    for (const Line& l : m_sections.at(s).lines) {
        if (l.entry)
            out.append({l.key, l.value});
    }
    return out;
}
