#pragma once
// The fields of a Z or D reply payload, split once at ",". Reading a field as an integer
// follows LeadingInteger: malformed numbers and fields beyond the last read as 0.
#include <QString>
#include <QStringList>

class ReplyFields
{
public:
    explicit ReplyFields(const QString& payload);
    int Count() const { return fields_.size(); }
    QString Text(int n) const; // 1-based; empty beyond the last field
    int Int(int n) const;
    // An optional sign followed by digits only (blanks around allowed), within 32 bits.
    bool IsWellFormedInteger(int n) const;

private:
    QStringList fields_;
};
