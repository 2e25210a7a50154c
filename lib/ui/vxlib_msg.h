#pragma once
// The message window: one borderless window for short errors and notices that hide
// themselves, and for a system notice that stays while a long operation runs. It never takes
// the keyboard focus.
#include "msgstyle.h"
#include "msgview.h"

#include <QWidget>

class MsgController;
class QLabel;

class TFoMsg : public QWidget, public MsgView
{
    Q_OBJECT
public:
    static constexpr int kClientWidth = 739;
    static constexpr int kClientHeight = 171;
    static constexpr int kHeaderHeight = 26;
    static constexpr int kPictureWidth = 106;

    explicit TFoMsg(MsgController* controller);

    // The process's message window; its settings are read when the message part starts, the
    // window itself is created on first use.
    static MsgController& Controller();
    static void startMessagePart();
    static void ShowError(const QString& text, int kind = 0, bool keep = false);
    static void ShowNotice(const QString& text, bool keepOnTop = false, int kind = 0);
    static void ShowSystemNotice(const QString& text);
    static void ClearSystemNotice();

    QSize Size() const override;
    QPoint Pos() const override;
    QRect ScreenRect() const override;
    void Move(const QPoint& topLeft) override;
    void SetContent(MsgKind kind, const QString& text) override;
    void ShowFront() override;
    void HideWindow() override;
    void CloseWindow() override;
    bool IsShown() const override;
    void SetStayOnTop() override;

    QLabel* MsgLabel() const { return m_msgLabel; }
    MsgKind Kind() const { return m_kind; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    MsgController* m_controller;
    QLabel* m_msgLabel;
    MsgKind m_kind = MsgKind::Error;
};
