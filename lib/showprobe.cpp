#include "showprobe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <chrono>
#include <cstdio>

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
        // The wall clock of the show, for the start-up benchmark: what comes after (the rest
        // of the program's start, its shutdown) is not start-up time.
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        std::printf("shown %lld\n",
                    static_cast<long long>(
                        std::chrono::duration_cast<std::chrono::microseconds>(now).count()));
        std::fflush(stdout);
        // Quit once the show has been handled, so the window really was put on screen.
        QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    }
    return QObject::eventFilter(watched, event);
}
