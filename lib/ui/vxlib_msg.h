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
    static MsgController& controller();
    static void startMessagePart();
    static void ShowError(const QString& text, int kind = 0, bool keep = false);
    static void ShowNotice(const QString& text, bool keepOnTop = false, int kind = 0);
    static void ShowSystemNotice(const QString& text);
    static void ClearSystemNotice();

    QSize windowSize() const override;
    QPoint windowPos() const override;
    QRect screenRect() const override;
    void moveWindow(const QPoint& topLeft) override;
    void setContent(MsgKind kind, const QString& text) override;
    void showFront() override;
    void hideWindow() override;
    void closeWindow() override;
    bool isShown() const override;
    void setStayOnTop() override;

    QLabel* MsgLabel() const { return m_msgLabel; }
    MsgKind kind() const { return m_kind; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    MsgController* m_controller;
    QLabel* m_msgLabel;
    MsgKind m_kind = MsgKind::Error;
};
