#include "fontwarmup.h"

#include <dlfcn.h>

FontWarmUp::FontWarmUp()
{
    // The GUI library brings fontconfig along; without it there is nothing to load ahead.
    // Only fontconfig's own state is touched, so the thread may outlive the application.
    using InitFunction = int (*)();
    if (const auto init = reinterpret_cast<InitFunction>(dlsym(RTLD_DEFAULT, "FcInit")))
        thread_ = std::thread(init);
}

void FontWarmUp::Wait()
{
    if (thread_.joinable())
        thread_.join();
}
