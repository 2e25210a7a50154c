/*
 * Gives each message kind its fixed look; System, and any value not matched in the switch, falls
 * through to the system-notice style after it. gradientBands splits a header gradient into evenly
 * stepped colours.
 */
#include "msgstyle.h"

MsgStyle msgStyleOf(MsgKind kind)
{
    switch (kind) {
    case MsgKind::Error:
        return {0,
                QColor(255, 128, 128),
                QColor(255, 0, 0),
                QStringLiteral(" F e h l e r "),
                QColor(255, 0, 0),
                QStringLiteral("ErrInfo")};
    case MsgKind::Notice:
        return {1,
                QColor(0, 255, 128),
                QColor(0, 255, 0),
                QStringLiteral(" H i n w e i s "),
                QColor(0, 0, 0),
                QStringLiteral("Info")};
    case MsgKind::System:
        break;
    }
    return {1,
            QColor(255, 255, 255),
            QColor(0, 255, 255),
            QStringLiteral(" S Y S T E M - H i n w e i s "),
            QColor(0, 0, 0),
            QStringLiteral("SysInfo")};
}

QVector<QColor> gradientBands(const QColor& start, const QColor& end, int steps)
{
    QVector<QColor> bands;
    // Zero or negative steps give an empty list.
    if (steps <= 0)
        return bands;
    bands.reserve(steps);
    for (int i = 0; i < steps; ++i) {
        // With one step d is 1, so the single band is the start colour; otherwise the last band is
        // exactly the end colour. Example: green from 128 to 0 in 3 steps gives d = 2 and greens
        // 128, 64, 0.
        const int d = steps > 1 ? steps - 1 : 1;
        bands.append(QColor(start.red() + (end.red() - start.red()) * i / d,
                            start.green() + (end.green() - start.green()) * i / d,
                            start.blue() + (end.blue() - start.blue()) * i / d));
    }
    return bands;
}
