/*
 * Drives one lazily created MsgView through the message rules. showMessage places the window,
 * stops the hide timer, shows the text and logs it; ShowError and ShowNotice then start the timer
 * unless told to keep the message. A tick hides the window and, while a system notice is pending,
 * shows that notice again, so m_pending outlives every error or notice until ClearSystemNotice
 * empties it. m_running mirrors whether a hide is scheduled, and the window reports clicks and
 * closing back through clicked and closed.
 */
#include "msgcontroller.h"

#include "msgview.h"
#include "uitext.h"
#include "vxinit.h"
#include "vxlib_logging.h"

#include <QCoreApplication>

MsgController::MsgController(ViewFactory factory, const MsgSettings& settings, QObject* parent)
    : QObject(parent), m_factory(std::move(factory)), m_settings(settings)
{
    // tick stops the timer first thing, so each start still gives exactly one tick.
    m_timer.setSingleShot(false);
    connect(&m_timer, &QTimer::timeout, this, &MsgController::tick);
}

MsgController::~MsgController() = default;

void MsgController::setRaiseInputDialog(std::function<void()> raise)
{
    m_raiseInputDialog = std::move(raise);
}

void MsgController::setSettings(const MsgSettings& settings)
{
    m_settings = settings;
}

MsgView& MsgController::ensureView()
{
    if (!m_view) {
        // The factory gets this controller so the window can report clicks and closing to it; a
        // newly made view is first placed with position kind 0.
        m_view.reset(m_factory(this));
        m_view->moveWindow(
            m_settings.place(0, m_view->windowPos(), m_view->windowSize(), m_view->screenRect()));
    }
    return *m_view;
}

void MsgController::present(MsgKind kind, const QString& text)
{
    m_kind = kind;
    m_text = text;
    m_view->setContent(kind, text);
    m_view->showFront();
}

void MsgController::showMessage(MsgKind kind, const QString& text, int positionKind)
{
    MsgView& view = ensureView();
    view.moveWindow(
        m_settings.place(positionKind, view.windowPos(), view.windowSize(), view.screenRect()));
    stopHideTimer();
    const QString shown = markupBreaksToLines(text);
    present(kind, shown);
    // Lets the window paint now, before the input dialog is raised over it and the text is logged.
    QCoreApplication::processEvents();
    // The handlers may have ended the window or the program meanwhile.
    if (!m_view)
        return;
    if (m_raiseInputDialog)
        m_raiseInputDialog();
    WriteLog(msgStyleOf(kind).logCategory, shown);
}

void MsgController::ShowError(const QString& text, int kind, bool keep)
{
    if (AppClosing())
        return;
    showMessage(MsgKind::Error, text, kind);
    // With keep set, the error stays until it is clicked or replaced by another message.
    if (m_view && !keep)
        startHideTimer();
}

void MsgController::ShowNotice(const QString& text, bool keepOnTop, int kind)
{
    if (AppClosing())
        return;
    showMessage(MsgKind::Notice, text, kind);
    if (!m_view)
        return;
    if (keepOnTop)
        m_view->setStayOnTop();
    else
        startHideTimer();
}

void MsgController::ShowSystemNotice(const QString& text)
{
    if (AppClosing())
        return;
    // Stored before showing, so a tick after a later error or notice brings this notice back.
    m_pending = text;
    ensureView();
    stopHideTimer();
    // Unlike showMessage there is no move and no event processing: the notice appears wherever the
    // window last was, and the log gets the text with its "<BR>" markup.
    present(MsgKind::System, markupBreaksToLines(text));
    if (m_raiseInputDialog)
        m_raiseInputDialog();
    WriteLog(msgStyleOf(MsgKind::System).logCategory, text);
}

void MsgController::ClearSystemNotice()
{
    if (AppClosing())
        return;
    m_pending.clear();
    // While the hide timer runs, the window is left alone; the coming tick hides it and finds
    // nothing pending.
    if (m_view && !m_running && m_view->isShown())
        m_view->hideWindow();
}

void MsgController::clicked()
{
    // The timer keeps going: its tick still brings a pending system notice back.
    if (m_view)
        m_view->hideWindow();
    m_running = false;
}

void MsgController::closed()
{
    stopHideTimer();
}

void MsgController::tick()
{
    // Stopped first, which also clears m_running, so every path out of the tick leaves no hide
    // scheduled.
    stopHideTimer();
    if (!m_view)
        return;
    try {
        if (AppClosing()) {
            m_view->closeWindow();
            return;
        }
        if (m_view->isShown())
            m_view->hideWindow();
        if (!m_pending.isEmpty())
            ShowSystemNotice(m_pending);
    } catch (...) {
        // A failing tick must not take the program down; the next message starts afresh.
    }
}

void MsgController::startHideTimer()
{
    // A negative setting is clamped to 0, so the hide comes on the next pass of the event loop.
    m_timer.start(qMax(0, m_settings.hideMs));
    m_running = true;
}

void MsgController::stopHideTimer()
{
    m_timer.stop();
    m_running = false;
}
