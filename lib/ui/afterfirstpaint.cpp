/*
 * Runs a callback once, after a widget's first paint or after a timeout, whichever comes first. A
 * FirstPaintRunner, owned by the window, filters its events. Both the paint path and the fallback
 * timer call Run, and the first call empties work_ so any later call returns.
 */
#include "afterfirstpaint.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace
{

class FirstPaintRunner : public QObject
{
public:
    FirstPaintRunner(QWidget* window, std::function<void()> work)
        : QObject(window), work_(std::move(work))
    {
        window->installEventFilter(this);
    }

    void Run()
    {
        if (!work_)
            return;
        parent()->removeEventFilter(this);
        // The work moves to a local before deleteLater, so the call below does not use the
        // runner's member.
        const std::function<void()> work = std::move(work_);
        work_ = nullptr;
        deleteLater();
        work();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // After the paint has reached the screen: the next turn of the event loop.
        if (event->type() == QEvent::Paint)
            QTimer::singleShot(0, this, &FirstPaintRunner::Run);
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> work_;
};

} // namespace

void RunAfterFirstPaint(QWidget* window, std::function<void()> work, int fallbackMs)
{
    // The runner is a child of the window. If the window goes first, the runner and its timer go
    // with it, and the work never runs.
    auto* runner = new FirstPaintRunner(window, std::move(work));
    QTimer::singleShot(fallbackMs, runner, &FirstPaintRunner::Run);
}
