/*
 * Reads a language file as Windows-1252 text through IniImage. It keeps the raw values of section
 * "ResourceStrings", keyed by the text before each key's first '_'. find decodes a value only when
 * it is asked for.
 */
#include "languagefile.h"

#include "cp1252.h"
#include "iniimage.h"
#include "quotedliteral.h"

#include <QFile>

bool LanguageFile::load(const QString& path)
{
    clear();
    QFile file(path);
    // clear ran first, so a file that fails to open leaves isLoaded false.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    loadFromBytes(file.readAll());
    return true;
}

void LanguageFile::clear()
{
    m_values.clear();
    m_loaded = false;
}

void LanguageFile::loadFromBytes(const QByteArray& bytes)
{
    clear();
    m_loaded = true;
    IniImage image;
    image.load(fromCp1252(bytes));
    const auto entries = image.entries(QStringLiteral("ResourceStrings"));
    for (const auto& [key, value] : entries) {
        // "120_Title" gives "120". find looks up QString::number, so a key "0120" never matches
        // 120.
        const QString identifier = key.section(QLatin1Char('_'), 0, 0).trimmed();
        if (!identifier.isEmpty() && !m_values.contains(identifier))
            m_values.insert(identifier, value);
    }
}

bool LanguageFile::find(int identifier, QString& text) const
{
    const auto it = m_values.constFind(QString::number(identifier));
    if (it == m_values.constEnd())
        return false;
    text = decodeQuotedLiteral(it.value());
    return true;
}
