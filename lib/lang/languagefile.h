#pragma once
// One loaded language file: the entries of its section "ResourceStrings", read with the same
// loading rules as the configuration file.
#include <QByteArray>
#include <QHash>
#include <QString>

class LanguageFile
{
public:
    // A missing or unreadable file leaves nothing loaded; returns whether it was read.
    bool load(const QString& path);
    // Parses file bytes (Windows-1252) the same way Load does.
    void loadFromBytes(const QByteArray& bytes);
    void clear();
    bool isLoaded() const { return m_loaded; }
    // Decoded text of the first key whose part before the first "_" is the identifier.
    bool find(int identifier, QString& text) const;

private:
    QHash<QString, QString> m_values; // identifier text -> raw quoted value, first key wins
    bool m_loaded = false;
};
