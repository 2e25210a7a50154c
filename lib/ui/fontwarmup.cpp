#include "fontwarmup.h"

#include <QFontDatabase>
#include <QStringList>
#include <dlfcn.h>
#include <pthread.h>
#include <sched.h>

FontWarmUp::FontWarmUp()
{
    m_thread = std::thread([application = m_application.get_future()]() mutable {
        // The GUI library brings fontconfig along; its configuration is the larger part.
        using InitFunction = int (*)();
        if (const auto init = reinterpret_cast<InitFunction>(dlsym(RTLD_DEFAULT, "FcInit")))
            init();
        // Qt's font list needs the application object; QFontDatabase is thread-safe.
        if (application.get())
            QFontDatabase::families();
    });
    // On another processor than the main thread, if there is one: sharing the main thread's
    // processor would only take turns with it.
    cpu_set_t allowed;
    const int current = sched_getcpu();
    if (current >= 0 && sched_getaffinity(0, sizeof allowed, &allowed) == 0 &&
        CPU_COUNT(&allowed) > 1) {
        CPU_CLR(current, &allowed);
        pthread_setaffinity_np(m_thread.native_handle(), sizeof allowed, &allowed);
    }
}

FontWarmUp::Scope FontWarmUp::applicationCreated()
{
    release(true);
    return Scope(*this);
}

void FontWarmUp::release(bool withApplication)
{
    if (m_released)
        return;
    m_released = true;
    m_application.set_value(withApplication);
}

void FontWarmUp::wait()
{
    release(false);
    if (m_thread.joinable())
        m_thread.join();
}
