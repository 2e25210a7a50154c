#pragma once
// How a question or notice dialog sizes itself to its text and stays on the screen.
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

struct EingabeLayout {
    static constexpr QPoint kLabelPos{6, 5};
    static constexpr QRect kEscButton{213, 113, 119, 35};
    static constexpr QRect kOkButton{340, 113, 119, 35};
    static constexpr QSize kDesignClient{472, 154};
    static constexpr QSize kMinimumClient{476, 120};

    QSize client;
    int buttonTop = 0;
    QPoint framePos; // top-left of the window frame

    // labelSize: the label sized to its text; framePos: where the window stands now.
    static EingabeLayout compute(const QSize& labelSize, const QPoint& framePos,
                                 const QMargins& frame, const QRect& screen);
};
