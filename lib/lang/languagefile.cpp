#include "languagefile.h"

#include "cp1252.h"
#include "iniimage.h"
#include "quotedliteral.h"

#include <QFile>

bool LanguageFile::Load(const QString& path)
{
    Clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    LoadFromBytes(file.readAll());
    return true;
}

void LanguageFile::Clear()
{
    m_values.clear();
    m_loaded = false;
}

void LanguageFile::LoadFromBytes(const QByteArray& bytes)
{
    Clear();
    m_loaded = true;
    IniImage image;
    image.load(FromCp1252(bytes));
    const auto entries = image.entries(QStringLiteral("ResourceStrings"));
    for (const auto& [key, value] : entries) {
        const QString identifier = key.section(QLatin1Char('_'), 0, 0).trimmed();
        if (!identifier.isEmpty() && !m_values.contains(identifier))
            m_values.insert(identifier, value);
    }
}

bool LanguageFile::Find(int identifier, QString& text) const
{
    const auto it = m_values.constFind(QString::number(identifier));
    if (it == m_values.constEnd())
        return false;
    text = DecodeQuotedLiteral(it.value());
    return true;
}
