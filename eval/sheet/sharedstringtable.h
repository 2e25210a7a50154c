#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

// The workbook's shared string table: every distinct cell text once, cells refer to it by
// index. It grows with the distinct texts only, never with repeated ones.
class SharedStringTable
{
public:
    // Index of `text`, added when new; counts one more cell that uses it.
    quint32 add(const QString& text);
    quint32 uniqueCount() const { return quint32(m_strings.size()); }
    quint32 totalCount() const { return m_total; }

    // The SST record with its CONTINUE records and the EXTSST index record, for a table that
    // starts at byte `streamPos` of the workbook stream. The size does not depend on it.
    QByteArray records(quint32 streamPos) const;

private:
    QList<QString> m_strings;
    QHash<QString, quint32> m_index;
    quint32 m_total = 0;
};
