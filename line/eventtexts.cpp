/*
 * Turns controller event codes and error numbers into texts. Small codes and error numbers index
 * the configurable tables, while larger event codes are built from a kind and a position.
 */
#include "eventtexts.h"

QString EventTextOf(int code, bool moduleStation, const QStringList& eventTable)
{
    if (code < 0)
        return QString();
    if (code <= 31)
        return eventTable.value(code);
    // Code 70 gives kind 64 and position 6, so "Grenzwertverletzung TE[6]"; kinds 128 and up give
    // an empty text.
    const int kind = code & 224;
    int n = code & 31;
    switch (kind) {
    case 32:
        return QStringLiteral("Grenzwertverletzung TR[%1]").arg(n);
    case 64:
        return QStringLiteral("Grenzwertverletzung TE[%1]").arg(n);
    case 96: {
        if (!moduleStation)
            return QStringLiteral("Grenzwertverletzung Idrm[%1]").arg(n);
        // Positions 1-10 I_DRM side a, 11-20 I_DRM side b, 21-30 I_RRM side a, 31 I_RRM side b.
        QString text = QStringLiteral("Grenzwertverletzung ");
        // On a module station position 25 becomes Irrm[5a] and position 15 becomes Idrm[5b].
        if (n <= 20) {
            text += "Idrm[";
        } else {
            text += "Irrm[";
            n -= 20;
        }
        const bool sideB = n > 10;
        if (sideB)
            n -= 10;
        return text + QString::number(n) + (sideB ? "b]" : "a]");
    }
    default:
        return QString();
    }
}

QString ErrorTextOf(int number, const QStringList& errorTable)
{
    if (number < 1 || number > 15)
        return QString();
    return errorTable.value(number);
}
