#include "uitext.h"

QString MarkupBreaksToLines(const QString& text)
{
    QString out = text;
    return out.replace(QStringLiteral("<BR>"), QStringLiteral("\n"), Qt::CaseInsensitive);
}

QString CrLfToMarkup(const QString& text)
{
    QString out = text;
    return out.replace(QStringLiteral("\r\n"), QStringLiteral("<BR>"));
}
