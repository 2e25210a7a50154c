#include "msgcontroller.h"

#include "msgview.h"
#include "uitext.h"
#include "vxinit.h"
#include "vxlib_logging.h"

#include <QCoreApplication>

MsgController::MsgController(ViewFactory factory, const MsgSettings& settings, QObject* parent)
    : QObject(parent), m_factory(std::move(factory)), m_settings(settings)
{
    m_timer.setSingleShot(false);
    connect(&m_timer, &QTimer::timeout, this, &MsgController::Tick);
}

MsgController::~MsgController() = default;

void MsgController::SetRaiseInputDialog(std::function<void()> raise)
{
    m_raiseInputDialog = std::move(raise);
}

void MsgController::SetSettings(const MsgSettings& settings)
{
    m_settings = settings;
}

MsgView& MsgController::EnsureView()
{
    if (!m_view) {
        m_view.reset(m_factory(this));
        m_view->Move(m_settings.Place(0, m_view->Pos(), m_view->Size(), m_view->ScreenRect()));
    }
    return *m_view;
}

void MsgController::Present(MsgKind kind, const QString& text)
{
    m_kind = kind;
    m_text = text;
    m_view->SetContent(kind, text);
    m_view->ShowFront();
}

void MsgController::ShowMessage(MsgKind kind, const QString& text, int positionKind)
{
    MsgView& view = EnsureView();
    view.Move(m_settings.Place(positionKind, view.Pos(), view.Size(), view.ScreenRect()));
    StopTimer();
    const QString shown = MarkupBreaksToLines(text);
    Present(kind, shown);
    QCoreApplication::processEvents();
    // The handlers may have ended the window or the program meanwhile.
    if (!m_view)
        return;
    if (m_raiseInputDialog)
        m_raiseInputDialog();
    WriteLog(MsgStyleOf(kind).logCategory, shown);
}

void MsgController::ShowError(const QString& text, int kind, bool keep)
{
    if (AppClosing())
        return;
    ShowMessage(MsgKind::Error, text, kind);
    if (m_view && !keep)
        StartTimer();
}

void MsgController::ShowNotice(const QString& text, bool keepOnTop, int kind)
{
    if (AppClosing())
        return;
    ShowMessage(MsgKind::Notice, text, kind);
    if (!m_view)
        return;
    if (keepOnTop)
        m_view->SetStayOnTop();
    else
        StartTimer();
}

void MsgController::ShowSystemNotice(const QString& text)
{
    if (AppClosing())
        return;
    m_pending = text;
    EnsureView();
    StopTimer();
    Present(MsgKind::System, MarkupBreaksToLines(text));
    if (m_raiseInputDialog)
        m_raiseInputDialog();
    WriteLog(MsgStyleOf(MsgKind::System).logCategory, text);
}

void MsgController::ClearSystemNotice()
{
    if (AppClosing())
        return;
    m_pending.clear();
    if (m_view && !m_running && m_view->IsShown())
        m_view->HideWindow();
}

void MsgController::Clicked()
{
    // The timer keeps going: its tick still brings a pending system notice back.
    if (m_view)
        m_view->HideWindow();
    m_running = false;
}

void MsgController::Closed()
{
    StopTimer();
}

void MsgController::Tick()
{
    StopTimer();
    if (!m_view)
        return;
    try {
        if (AppClosing()) {
            m_view->CloseWindow();
            return;
        }
        if (m_view->IsShown())
            m_view->HideWindow();
        if (!m_pending.isEmpty())
            ShowSystemNotice(m_pending);
    } catch (...) {
        // A failing tick must not take the program down; the next message starts afresh.
    }
}

void MsgController::StartTimer()
{
    m_timer.start(qMax(0, m_settings.hideMs));
    m_running = true;
}

void MsgController::StopTimer()
{
    m_timer.stop();
    m_running = false;
}
