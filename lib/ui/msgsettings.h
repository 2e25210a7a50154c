#pragma once
// Settings of the message window (section "programm") and where a message of each position
// kind goes.
#include <QPoint>
#include <QRect>
#include <QSize>

struct MsgSettings {
    int hideMs = 2000; // "Fehlermeldezeit"
    int x = 0;         // "FehlerAnzeige_X", 0 = not set
    int y = 0;         // "FehlerAnzeige_Y", 0 = not set
    int x1 = 0;        // "FehlerAnzeige_X1"
    int x2 = 0;        // "FehlerAnzeige_X2"

    static MsgSettings read();

    // Top-left corner for a window of this size now at current; unknown kinds leave it.
    QPoint place(int kind, const QPoint& current, const QSize& size, const QRect& screen) const;
};
