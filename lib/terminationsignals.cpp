#include "terminationsignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
int g_pipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    // Only async-signal-safe work here; the event loop does the rest.
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[0], &byte, 1);
}
} // namespace

void endOnTerminationSignals()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    if (g_pipe[0] < 0) {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_pipe) != 0)
            return;
        auto* notifier = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, app);
        QObject::connect(notifier, &QSocketNotifier::activated, app, [app] {
            char buffer[16];
            while (::read(g_pipe[1], buffer, sizeof buffer) > 0) {
            }
            // quit() is ignored before the main loop runs, and a message box shown during
            // start-up runs a loop of its own: exit() ends every running loop, and the timer
            // repeats it until the main loop has started and ended too.
            QCoreApplication::exit(0);
            static QTimer* again = nullptr; // one for all signals that come
            if (!again) {
                again = new QTimer(app);
                QObject::connect(again, &QTimer::timeout, app, [] { QCoreApplication::exit(0); });
                again->start(50);
            }
        });
    }
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}
