/*
 * Splits a reply payload once and hands out its fields by 1-based position: as text, as a lenient
 * integer, or through a strict integer test.
 */
#include "replyfields.h"

#include "vxlib_str.h"

ReplyFields::ReplyFields(const QString& payload) : m_fields(payload.split(QLatin1Char(','))) {}

QString ReplyFields::text(int n) const
{
    return n >= 1 && n <= m_fields.size() ? m_fields[n - 1] : QString();
}

int ReplyFields::integer(int n) const
{
    return LeadingInteger(text(n));
}

bool ReplyFields::isWellFormedInteger(int n) const
{
    const QString t = text(n).trimmed();
    int i = 0;
    if (i < t.size() && (t[i] == '-' || t[i] == '+'))
        ++i;
    if (i == t.size())
        return false;
    for (int k = i; k < t.size(); ++k)
        if (t[k] < '0' || t[k] > '9')
            return false;
    // A run of eleven digits passes the loop but overflows, so toInt fails.
    bool ok = false;
    t.toInt(&ok);
    return ok;
}
