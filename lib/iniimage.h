#pragma once
// In-memory image of an INI file: sections in file order, each with its lines in order.
// Lookups ignore letter case; a key keeps the spelling it was first written with.
#include <QString>
#include <QStringList>
#include <QVector>
#include <utility>

class IniImage
{
public:
    // Parses text: lines trimmed, empty and ";" lines dropped, lines before the first section
    // dropped, blanks around an entry's first "=" removed, other lines kept as they are.
    void load(const QString& text);
    void clear() { m_sections.clear(); }
    // Lines as written to disk: header, lines, one empty line per section.
    QStringList lines() const;
    QString text() const; // lines() joined with CR LF

    bool hasSection(const QString& section) const;
    bool read(const QString& section, const QString& key, QString* value) const;
    // Replaces the value in place or appends key/section; returns whether anything changed.
    bool write(const QString& section, const QString& key, const QString& value);
    QVector<std::pair<QString, QString>> entries(const QString& section) const;

private:
    struct Line {
        QString key; // empty for lines without "="
        QString value;
        QString raw;
        bool entry = false;
    };
    struct Section {
        QString name;
        QVector<Line> lines;
    };
    int find(const QString& section) const;
    static int findKey(const Section& s, const QString& key);

    QVector<Section> m_sections;
};
