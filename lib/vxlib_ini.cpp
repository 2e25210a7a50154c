#include "vxlib_ini.h"

#include "cp1252.h"
#include "iniimage.h"
#include "vxlib_fil.h"
#include "vxlib_notify.h"
#include "vxlib_str.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSaveFile>

namespace
{

struct Store {
    QString path;
    IniImage image;
    bool loaded = false;
    bool dirty = false;      // image differs from what was last written successfully
    bool openFailed = false; // an open error was shown and no open has succeeded since
    bool opening = false;    // guards against re-entry from notices raised while merging
};

Store& store()
{
    static Store s;
    return s;
}

struct Registry {
    // Keyed by the upper-cased name: sorted, one entry per name regardless of letter case.
    QMap<QString, std::pair<QString, QVariant>> entries;
};

Registry& registry()
{
    static Registry r;
    return r;
}

struct BoolTexts {
    bool localized = false;
    QString falseText = QStringLiteral("false");
    QString trueText = QStringLiteral("true");
    QString falschText = QStringLiteral("nein");
    QString wahrText = QStringLiteral("ja");
};

BoolTexts& boolTexts()
{
    static BoolTexts b;
    return b;
}

// A missing file is an empty image; an unreadable one is an error and leaves no image.
bool loadFromFile()
{
    Store& s = store();
    QFile f(s.path);
    // Opened before asking whether it exists: while another program replaces the file (save
    // and rename), exists() can answer false for a moment, and the empty image taken for it
    // would be written back over the whole configuration with the next default.
    if (!f.open(QIODevice::ReadOnly)) {
        if (QFileInfo::exists(s.path))
            return false;
        s.image.clear();
        s.loaded = true;
        s.dirty = false;
        return true;
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return false;
    s.image.load(fromCp1252(bytes));
    s.loaded = true;
    s.dirty = false;
    return true;
}

bool writeFile()
{
    Store& s = store();
    if (!s.loaded || s.path.isEmpty())
        return false;
    const QFileInfo fi(s.path);
    // The save file replaces by renaming, which would walk over a write-protected file.
    if (fi.exists() && (!fi.isWritable() || fi.isDir()))
        return false;
    QSaveFile out(s.path);
    out.setDirectWriteFallback(true);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(toCp1252(s.image.text()));
    if (!out.commit())
        return false;
    s.dirty = false;
    return true;
}

bool flushIfDirty()
{
    Store& s = store();
    return !s.loaded || !s.dirty || writeFile();
}

QString configDir()
{
    return QFileInfo(store().path).absolutePath();
}

QString archiveName(const QString& dir, int n)
{
    return dir + QStringLiteral("/Update_") + QStringLiteral("%1").arg(n, 3, 10, QChar('0')) +
           QStringLiteral(".INI");
}

// The archive keeps the update as it came, except for passwords.
bool archiveUpdate(const QString& updatePath, const QString& target, const QStringList& lines)
{
    const QStringList masked = maskedConfigLines(lines);
    if (masked == lines)
        return CopyFileExpand(updatePath, target);
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = toCp1252(masked.join(QChar('\n')));
    return out.write(bytes) == bytes.size() && out.flush();
}

// failedPath names the file that could not be read or written.
bool mergeUpdate(const QString& updatePath, QString* failedPath)
{
    Store& s = store();
    QFile uf(updatePath);
    if (!uf.open(QIODevice::ReadOnly)) {
        *failedPath = updatePath;
        return false;
    }
    const QStringList updateLines = fromCp1252(uf.readAll()).split(QChar('\n'));
    uf.close();

    bool ok = true;
    const QString archiveDir = configDir() + QStringLiteral("/UPDATES");
    if (QDir().mkpath(archiveDir)) {
        // Past 999 the number simply grows; the bound only stops a directory that never
        // reports a free name.
        for (int n = 1; n <= 99999; ++n) {
            const QString target = archiveName(archiveDir, n);
            if (QFileInfo::exists(target))
                continue;
            if (!archiveUpdate(updatePath, target, updateLines))
                ok = false;
            DeleteFileRetry(updatePath);
            break;
        }
    } else {
        ok = false;
    }

    s.loaded = false;
    if (!loadFromFile())
        return false;

    QString section;
    for (const QString& raw : updateLines) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith(QChar('['))) {
            const int close = line.indexOf(QChar(']'));
            section = close > 0 ? line.mid(1, close - 1) : QString();
            continue;
        }
        const int eq = line.indexOf(QChar('='));
        if (eq < 1 || section.isEmpty())
            continue;
        if (s.image.write(section, line.left(eq), line.mid(eq + 1)))
            s.dirty = true;
    }
    if (!flushIfDirty())
        ok = false;
    return ok;
}

QString upper(const QString& section)
{
    return section.toUpper();
}

// Reads the entry; when the store has no image every read falls back to the default.
QString readRaw(const QString& section, const QString& key, const QString& def)
{
    IniOpen();
    QString value;
    if (store().loaded && store().image.read(section, key, &value))
        return value;
    return def;
}

// Write failures are ignored: the value stays in the image and the caller goes on.
void writeRaw(const QString& section, const QString& key, const QString& value)
{
    Store& s = store();
    if (!s.loaded)
        return;
    if (s.image.write(section, key, value))
        s.dirty = true;
    flushIfDirty();
}

void publish(const QString& section, const QString& key, const QVariant& value)
{
    SetVariable(section + QChar('.') + key, value);
}

QString floatText(double value)
{
    QString t = QString::number(value, 'g', 15);
    // The reader drops everything but digits, "-" and separators, so no exponent form.
    if (t.contains(QChar('e'))) {
        t = QString::number(value, 'f', 15);
        if (t.contains(QChar('.'))) {
            while (t.endsWith(QChar('0')))
                t.chop(1);
            if (t.endsWith(QChar('.')))
                t.chop(1);
        }
    }
    t.replace(QChar('.'), decimalSeparator());
    return t;
}

QString readExpandedImpl(const QString& sectionIn, const QString& key, const QString& def)
{
    const QString section = upper(sectionIn);
    QString text = readRaw(section, key, def);
    ExpandPathMacros(text);
    if (!text.isEmpty() && text.compare(def, Qt::CaseInsensitive) == 0)
        writeRaw(section, key, text);
    publish(section, key, text);
    return text;
}

} // namespace

void iniSetFilePath(const QString& path)
{
    Store& s = store();
    s.path = path;
    s.image.clear();
    s.loaded = false;
    s.dirty = false;
    s.openFailed = false;
}

bool bindConfigFile(const QString& path)
{
    iniSetFilePath(path);
    return loadFromFile();
}

QString iniFilePath()
{
    return store().path;
}

void IniOpen()
{
    Store& s = store();
    if (s.path.isEmpty() || s.opening)
        return;
    s.opening = true;
    bool ok = true;
    QString failedPath = s.path;
    const QString updatePath = configDir() + QStringLiteral("/UPDATE.INI");
    if (QFileInfo::exists(updatePath))
        ok = mergeUpdate(updatePath, &failedPath);
    // A failed merge still leaves the configuration file itself usable.
    if (!s.loaded && !loadFromFile()) {
        ok = false;
        failedPath = s.path;
    }
    s.opening = false;
    if (ok) {
        s.openFailed = false;
        return;
    }
    // Once per failure streak: every read opens, and a box per read would bury the operator.
    if (!s.openFailed) {
        s.openFailed = true;
        showMessageBox(BoxKind::Information,
                       QStringLiteral("Fehler beim Öffnen von ") + failedPath);
    }
}

void IniClose()
{
    Store& s = store();
    if (!s.loaded)
        return;
    const bool ok = flushIfDirty();
    s.image.clear();
    s.loaded = false;
    s.dirty = false;
    if (!ok)
        showMessageBox(BoxKind::Confirmation,
                       QStringLiteral("Fehler beim Schliessen von ") + s.path);
}

QStringList maskedConfigLines(const QStringList& lines)
{
    QStringList out = lines;
    for (QString& line : out) {
        const int eq = line.indexOf(QChar('='));
        if (eq < 1 || line.trimmed().startsWith(QChar('[')))
            continue;
        const QString key = line.left(eq).trimmed();
        if (!key.contains(QLatin1String("passwort"), Qt::CaseInsensitive) &&
            !key.contains(QLatin1String("password"), Qt::CaseInsensitive))
            continue;
        // An empty value shows that none is set; a set one keeps no trace of its length.
        if (line.mid(eq + 1).trimmed().isEmpty())
            continue;
        const bool cr = line.endsWith(QChar('\r'));
        line = line.left(eq + 1) + QStringLiteral("********") +
               (cr ? QStringLiteral("\r") : QString());
    }
    return out;
}

QStringList iniImageLines()
{
    IniOpen();
    return store().loaded ? store().image.lines() : QStringList();
}

bool iniSectionExists(const QString& section)
{
    IniOpen();
    return store().loaded && store().image.hasSection(upper(section));
}

QVector<std::pair<QString, QString>> iniSectionEntries(const QString& section)
{
    IniOpen();
    if (!store().loaded)
        return {};
    return store().image.entries(upper(section));
}

QString IniReadString(const QString& sectionIn, const QString& key, const QString& def)
{
    const QString section = upper(sectionIn);
    const QString text = readRaw(section, key, def);
    if (!text.isEmpty() && text.compare(def, Qt::CaseInsensitive) == 0)
        writeRaw(section, key, text);
    publish(section, key, text);
    return text;
}

QString IniReadExpanded(const QString& section, const QString& key, const QString& def)
{
    return readExpandedImpl(section, key, def);
}

QString IniReadPath(const QString& section, const QString& key, const QString& def, bool createDir)
{
    const QString text = readExpandedImpl(section, key, def);
    if (createDir && !text.isEmpty())
        QDir().mkpath(text);
    return text;
}

int IniReadInteger(const QString& sectionIn, const QString& key, int def)
{
    const QString section = upper(sectionIn);
    const QString defText = QString::number(def);
    const QString text = readRaw(section, key, defText);
    bool ok = false;
    int value = text.toInt(&ok, 10);
    if (!ok)
        value = def;
    if (!ok || text == defText)
        writeRaw(section, key, defText);
    publish(section, key, value);
    return value;
}

bool IniReadBool(const QString& sectionIn, const QString& key, bool def)
{
    const QString section = upper(sectionIn);
    const QString defText = BoolToText(def);
    const QString text = readRaw(section, key, defText);
    const bool value = TextToBool(text);
    if (text == defText)
        writeRaw(section, key, defText);
    publish(section, key, value);
    return value;
}

double IniReadFloat(const QString& sectionIn, const QString& key, double def)
{
    const QString section = upper(sectionIn);
    const QString defText = floatText(def);
    const QString text = readRaw(section, key, defText);
    double value = def;
    try {
        value = TextToFloat(text);
    } catch (const ConversionError&) {
        value = def;
    }
    if (text == defText)
        writeRaw(section, key, defText);
    publish(section, key, value);
    return value;
}

bool IniWriteString(const QString& section, const QString& key, const QString& value)
{
    IniOpen();
    writeRaw(upper(section), key, value);
    return true;
}

bool IniWriteInteger(const QString& section, const QString& key, int value)
{
    return IniWriteString(section, key, QString::number(value));
}

bool IniWriteFloat(const QString& section, const QString& key, int decimals, double value)
{
    return IniWriteString(section, key, FloatToFixedText(value, decimals));
}

bool TextToBool(const QString& text)
{
    static const char* const words[] = {"yes", "true", "ja",     "on",    "pass", "1",    "-1",
                                        "ein", "wahr", "active", "aktiv", "IO",   "I.O.", "OK"};
    const QString t = text.trimmed();
    for (const char* w : words) {
        if (t.compare(QLatin1String(w), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString BoolToText(bool value)
{
    const BoolTexts& b = boolTexts();
    if (b.localized)
        return value ? b.wahrText : b.falschText;
    return value ? b.trueText : b.falseText;
}

bool LocalizedBoolean()
{
    return boolTexts().localized;
}
void setLocalizedBoolean(bool on)
{
    boolTexts().localized = on;
}

void setBoolTexts(const QString& falseText, const QString& trueText, const QString& falschText,
                  const QString& wahrText)
{
    BoolTexts& b = boolTexts();
    b.falseText = falseText;
    b.trueText = trueText;
    b.falschText = falschText;
    b.wahrText = wahrText;
}

void SetVariable(const QString& name, const QVariant& value)
{
    auto& entries = registry().entries;
    const QString k = name.toUpper();
    auto it = entries.find(k);
    if (it != entries.end())
        it->second = value;
    else
        entries.insert(k, {name, value});
}

QVariant getVariable(const QString& name)
{
    const auto& entries = registry().entries;
    const auto it = entries.constFind(name.toUpper());
    return it == entries.constEnd() ? QVariant() : it->second;
}

QVector<std::pair<QString, QVariant>> registryEntries()
{
    QVector<std::pair<QString, QVariant>> out;
    for (const auto& e : registry().entries)
        out.append(e);
    return out;
}

void clearRegistry()
{
    registry().entries.clear();
}

bool ExpandPathMacros(QString& text)
{
    if (!text.contains(QChar('$')))
        return false;
    const QString original = text;
    const QString marker = QStringLiteral("PATH.");
    for (auto it = registry().entries.cbegin(); it != registry().entries.cend(); ++it) {
        const int pos = it.key().indexOf(marker);
        if (pos < 0)
            continue;
        const QString token = QChar('$') + it.key().mid(pos + marker.size()).left(256);
        // One pass per entry: a value holding its own token cannot loop. The literal text
        // keeps its letter case, since file names here are case-sensitive.
        text.replace(token, it->second.toString(), Qt::CaseInsensitive);
        if (!text.contains(QChar('$')))
            break;
    }
    return text != original;
}
