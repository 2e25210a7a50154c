#pragma once
// The rules of the message window without the window: which message shows, when it hides,
// where it goes, and the pending system notice that comes back after every error or notice.
#include "msgsettings.h"
#include "msgstyle.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

class MsgView;

class MsgController : public QObject
{
    Q_OBJECT
public:
    using ViewFactory = std::function<MsgView*(MsgController*)>;

    MsgController(ViewFactory factory, const MsgSettings& settings, QObject* parent = nullptr);
    ~MsgController() override;

    // Brings the process's current input dialog back above a message just shown.
    void setRaiseInputDialog(std::function<void()> raise);
    void setSettings(const MsgSettings& settings);
    const MsgSettings& settings() const { return m_settings; }

    void ShowError(const QString& text, int kind = 0, bool keep = false);
    void ShowNotice(const QString& text, bool keepOnTop = false, int kind = 0);
    void ShowSystemNotice(const QString& text);
    void ClearSystemNotice();

    // Reported by the window.
    void clicked();
    void closed();

    MsgView* view() const { return m_view.get(); }
    MsgKind shownKind() const { return m_kind; }
    QString shownText() const { return m_text; }
    bool timerRunning() const { return m_running; }
    QString pendingSystemNotice() const { return m_pending; }

private:
    void tick();
    MsgView& ensureView();
    void showMessage(MsgKind kind, const QString& text, int positionKind);
    void present(MsgKind kind, const QString& text);
    void startHideTimer();
    void stopHideTimer();

    ViewFactory m_factory;
    MsgSettings m_settings;
    std::function<void()> m_raiseInputDialog;
    std::unique_ptr<MsgView> m_view;
    QTimer m_timer;
    bool m_running = false;
    QString m_pending;
    MsgKind m_kind = MsgKind::Error;
    QString m_text;
};
