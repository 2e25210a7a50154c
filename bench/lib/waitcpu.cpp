// CPU time the waiting operation takes while it waits, as a share of one core.
#include "vxlib_fil.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <ctime>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // A timer ticking during the wait, as the strand program's supervision does.
    QTimer tick;
    int ticks = 0;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(100);
    QElapsedTimer wall;
    wall.start();
    const std::clock_t c0 = std::clock();
    WaitMs(2000);
    const double cpuMs = double(std::clock() - c0) * 1000.0 / CLOCKS_PER_SEC;
    std::printf("%.1f %lld %d\n", 100.0 * cpuMs / double(wall.elapsed()), wall.elapsed(), ticks);
    return 0;
}
