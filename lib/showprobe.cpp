#include "showprobe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <ctime>

void ShowProbe::watch(QObject* window)
{
    if (!window || qgetenv("KELM_EXIT_WHEN_SHOWN") != "1")
        return;
    window->installEventFilter(new ShowProbe(window));
}

void ShowProbe::phase(const char* name, qint64 microseconds)
{
    if (qgetenv("KELM_EXIT_WHEN_SHOWN") != "1")
        return;
    std::printf("phase %s %lld\n", name, static_cast<long long>(microseconds));
    std::fflush(stdout);
}

bool ShowProbe::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint) {
        watched->removeEventFilter(this);
        // The first paint is when the operator sees the window; print its wall clock for the
        // start-up benchmark, so the program's shutdown is not counted as start-up time.
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        // The processor time of all threads so far: steadier than the wall clock on a
        // machine that other work keeps busy.
        const long long cpu = static_cast<long long>(std::clock()) * 1000000 / CLOCKS_PER_SEC;
        std::printf("phase cpu %lld\n", cpu);
        std::printf("shown %lld\n",
                    static_cast<long long>(
                        std::chrono::duration_cast<std::chrono::microseconds>(now).count()));
        std::fflush(stdout);
        QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    }
    return QObject::eventFilter(watched, event);
}
