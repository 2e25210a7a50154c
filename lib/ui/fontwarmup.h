#pragma once

#include <thread>

// Loads the system's font configuration on a second thread while the program reads its
// settings and builds its window; the first window with text would otherwise wait for it on
// the main thread (several milliseconds: fontconfig parses dozens of files). Construct it
// first thing in main.
class FontWarmUp
{
public:
    FontWarmUp();
    ~FontWarmUp() { Wait(); }
    FontWarmUp(const FontWarmUp&) = delete;
    FontWarmUp& operator=(const FontWarmUp&) = delete;

    // Call before the first window is shown, so the GUI does not load the same again.
    void Wait();

private:
    std::thread thread_;
};
