#include "fontwarmup.h"

#include <QFontDatabase>
#include <QStringList>
#include <dlfcn.h>

FontWarmUp::FontWarmUp()
{
    thread_ = std::thread([application = application_.get_future()]() mutable {
        // The GUI library brings fontconfig along; its configuration is the larger part.
        using InitFunction = int (*)();
        if (const auto init = reinterpret_cast<InitFunction>(dlsym(RTLD_DEFAULT, "FcInit")))
            init();
        // Qt's font list needs the application object; QFontDatabase is thread-safe.
        if (application.get())
            QFontDatabase::families();
    });
}

FontWarmUp::Scope FontWarmUp::ApplicationCreated()
{
    Release(true);
    return Scope(*this);
}

void FontWarmUp::Release(bool withApplication)
{
    if (released_)
        return;
    released_ = true;
    application_.set_value(withApplication);
}

void FontWarmUp::Wait()
{
    Release(false);
    if (thread_.joinable())
        thread_.join();
}
