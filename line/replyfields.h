#pragma once
// The fields of a Z or D reply payload, split once at ",". Reading a field as an integer
// follows LeadingInteger: malformed numbers and fields beyond the last read as 0.
#include <QString>
#include <QStringList>

class ReplyFields
{
public:
    explicit ReplyFields(const QString& payload);
    int count() const { return m_fields.size(); }
    QString text(int n) const; // 1-based; empty beyond the last field
    int integer(int n) const;
    // An optional sign followed by digits only (blanks around allowed), within 32 bits.
    bool isWellFormedInteger(int n) const;

private:
    QStringList m_fields;
};
