#include "eingabelayout.h"

#include <algorithm>

EingabeLayout EingabeLayout::compute(const QSize& labelSize, const QPoint& framePos,
                                     const QMargins& frame, const QRect& screen)
{
    EingabeLayout l;
    int width = labelSize.width() + 10;
    int height = kLabelPos.y() + labelSize.height() + 100;
    // Wide enough for both buttons side by side.
    width = std::max(width, kEscButton.right() + 1 + kOkButton.width() + 30);
    width = std::max(width, kMinimumClient.width());
    height = std::max(height, kMinimumClient.height());
    l.client = QSize(width, height);
    // The buttons keep 10 pixels to the bottom edge, so they never cover a long text either.
    l.buttonTop = height - kOkButton.height() - 10;

    const int frameWidth = width + frame.left() + frame.right();
    const int frameHeight = height + frame.top() + frame.bottom();
    int x = std::max(framePos.x(), screen.left());
    int y = std::max(framePos.y(), screen.top());
    if (x + frameWidth > screen.left() + screen.width())
        x = screen.left() + screen.width() - frameWidth;
    if (y + frameHeight > screen.top() + screen.height())
        y = screen.top() + screen.height() - frameHeight;
    // A window larger than the screen keeps its left and top edges on it.
    l.framePos = QPoint(std::max(x, screen.left()), std::max(y, screen.top()));
    return l;
}
