#include "showprobe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

void ShowProbe::watch(QObject* window)
{
    if (!window || qgetenv("KELM_EXIT_WHEN_SHOWN") != "1")
        return;
    window->installEventFilter(new ShowProbe(window));
}

bool ShowProbe::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show) {
        watched->removeEventFilter(this);
        // Quit once the show has been handled, so the window really was put on screen.
        QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    }
    return QObject::eventFilter(watched, event);
}
