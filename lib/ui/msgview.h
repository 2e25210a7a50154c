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
    virtual QSize Size() const = 0;
    virtual QPoint Pos() const = 0;
    virtual QRect ScreenRect() const = 0;
    virtual void Move(const QPoint& topLeft) = 0;
    virtual void SetContent(MsgKind kind, const QString& text) = 0; // text with line breaks
    virtual void ShowFront() = 0;                                   // without taking focus
    virtual void HideWindow() = 0;
    virtual void CloseWindow() = 0;
    virtual bool IsShown() const = 0;
    virtual void SetStayOnTop() = 0;
};
