#pragma once
// What the message logic needs from its window, so the logic runs without widgets in tests.
#include "msgstyle.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class MsgView
{
public:
    virtual ~MsgView() = default;
    virtual QSize windowSize() const = 0;
    virtual QPoint windowPos() const = 0;
    virtual QRect screenRect() const = 0;
    virtual void moveWindow(const QPoint& topLeft) = 0;
    virtual void setContent(MsgKind kind, const QString& text) = 0; // text with line breaks
    virtual void showFront() = 0;                                   // without taking focus
    virtual void hideWindow() = 0;
    virtual void closeWindow() = 0;
    virtual bool isShown() const = 0;
    virtual void setStayOnTop() = 0;
};
