#include "replyfields.h"

#include "vxlib_str.h"

ReplyFields::ReplyFields(const QString& payload) : fields_(payload.split(QLatin1Char(','))) {}

QString ReplyFields::Text(int n) const
{
    return n >= 1 && n <= fields_.size() ? fields_[n - 1] : QString();
}

int ReplyFields::Int(int n) const
{
    return LeadingInteger(Text(n));
}

bool ReplyFields::IsWellFormedInteger(int n) const
{
    const QString t = Text(n).trimmed();
    int i = 0;
    if (i < t.size() && (t[i] == '-' || t[i] == '+'))
        ++i;
    if (i == t.size())
        return false;
    for (int k = i; k < t.size(); ++k)
        if (t[k] < '0' || t[k] > '9')
            return false;
    bool ok = false;
    t.toInt(&ok);
    return ok;
}
