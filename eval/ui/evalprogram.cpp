/*
 * Creates the evaluation's main window over an EvalOrder, and builds the secondary windows
 * (all-curves, detail, raw data and axis window) either in the constructor or after the main
 * window's first paint. The secondary windows are parented to the main window and handed to it
 * through setWindows(). The all-curves and detail windows share one axis window and the main
 * window's chart editor. makeOtherWindows() returns early once `all` is set, so it builds the
 * windows only once, however many triggers fire.
 */
#include "evalprogram.h"

#include "foauswertung_alles.h"
#include "foauswertung_gross.h"
#include "uforohdatenansicht.h"
#include "ufosetupax.h"

#include <QEvent>
#include <QMetaObject>
#include <QTimer>
#include <functional>

namespace
{

// Runs a function once, in the event loop turn after the watched widget's first paint.
class AfterFirstPaint : public QObject
{
public:
    // Parented to the watched widget, so the helper is deleted with the widget even if no paint
    // ever arrives.
    AfterFirstPaint(QWidget* widget, std::function<void()> run)
        : QObject(widget), m_run(std::move(run))
    {
        widget->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The filter is removed at the first paint so later paints queue nothing. The queued call
        // runs after the current paint has been handled, and returning false lets that paint
        // proceed.
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_run();
                    deleteLater();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    std::function<void()> m_run;
};

} // namespace

// order is declared before window, so it is constructed first and the window receives a live
// EvalOrder.
EvalProgram::EvalProgram(TDMKELM& dm, OtherWindows when) : order(dm), window(order)
{
    if (when == OtherWindows::Now)
        makeOtherWindows();
}

void EvalProgram::show()
{
    if (!all) {
        // The paint hook and the one-second timer can both fire; whichever comes second returns
        // early on `all`.
        new AfterFirstPaint(&window, [this] { makeOtherWindows(); });
        // Should the window system never have it painted, they still come.
        QTimer::singleShot(1000, &window, [this] { makeOtherWindows(); });
    }
    window.show();
}

void EvalProgram::makeOtherWindows()
{
    if (all)
        return;
    all = new TFOKELMAlle(order, nullptr, window.ChartEditor1, &window);
    detail = new TFOKELMDetail(order, nullptr, window.ChartEditor1, &window);
    raw = new TFoRohdatenansicht(order, &window);
    axisWindow = new TFoSetupAx(&window);
    all->setAxisWindow(axisWindow);
    detail->setAxisWindow(axisWindow);
    window.setWindows(all, detail, raw, axisWindow);
}
