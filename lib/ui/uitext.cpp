/*
 * Converts between "<BR>" markup and line breaks; each function changes a copy and returns it.
 */
#include "uitext.h"

QString markupBreaksToLines(const QString& text)
{
    QString out = text;
    return out.replace(QStringLiteral("<BR>"), QStringLiteral("\n"), Qt::CaseInsensitive);
}

QString crLfToMarkup(const QString& text)
{
    QString out = text;
    return out.replace(QStringLiteral("\r\n"), QStringLiteral("<BR>"));
}
