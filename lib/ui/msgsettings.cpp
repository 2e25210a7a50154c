/*
 * Reads the message window's hide time and positions from section "programm", each falling back to
 * the struct's own default, and turns a position kind into a new top-left corner.
 */
#include "msgsettings.h"

#include "vxlib_ini.h"

MsgSettings MsgSettings::read()
{
    const QString section = QStringLiteral("programm");
    MsgSettings s;
    s.hideMs = IniReadInteger(section, QStringLiteral("Fehlermeldezeit"), s.hideMs);
    s.x = IniReadInteger(section, QStringLiteral("FehlerAnzeige_X"), s.x);
    s.y = IniReadInteger(section, QStringLiteral("FehlerAnzeige_Y"), s.y);
    s.x1 = IniReadInteger(section, QStringLiteral("FehlerAnzeige_X1"), s.x1);
    s.x2 = IniReadInteger(section, QStringLiteral("FehlerAnzeige_X2"), s.x2);
    return s;
}

QPoint MsgSettings::place(int kind, const QPoint& current, const QSize& size,
                          const QRect& screen) const
{
    QPoint p = current;
    switch (kind) {
    case 0:
        // A single nonzero coordinate replaces only that axis and keeps the other from current.
        // With both 0, a 739 x 171 window on a 1920 x 1080 screen at the origin goes to (960 -
        // 369, 540 - 85) = (591, 455).
        if (x != 0 || y != 0) {
            if (x != 0)
                p.setX(x);
            if (y != 0)
                p.setY(y);
        } else {
            // Integer division rounds each half toward zero.
            p = screen.topLeft() + QPoint(screen.width() / 2 - size.width() / 2,
                                          screen.height() / 2 - size.height() / 2);
        }
        break;
    case 1:
        // Kinds 1 and 2 change only x, even when x1 or x2 is 0; y stays as it was.
        p.setX(x1);
        break;
    case 2:
        p.setX(x2);
        break;
    default:
        break;
    }
    return p;
}
