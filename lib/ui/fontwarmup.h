#pragma once

#include <future>
#include <thread>

// Loads the fonts on a second thread while the program reads its settings and builds its
// window; the first window with text would otherwise wait for this on the main thread
// (several milliseconds: fontconfig parses dozens of files, then Qt lists every font).
//
//     FontWarmUp fonts;                       // first thing in main: fontconfig at once
//     QApplication app(argc, argv);
//     const auto fontList = fonts.applicationCreated(); // Qt's font list too
//     ...
//     fonts.wait();                           // before the first window is shown
class FontWarmUp
{
public:
    // Ends the work with the application still alive: declared after it, gone before it.
    class Scope
    {
    public:
        explicit Scope(FontWarmUp& owner) : m_owner(owner) {}
        ~Scope() { m_owner.wait(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        FontWarmUp& m_owner;
    };

    FontWarmUp();
    ~FontWarmUp() { wait(); }
    FontWarmUp(const FontWarmUp&) = delete;
    FontWarmUp& operator=(const FontWarmUp&) = delete;

    [[nodiscard]] Scope applicationCreated();
    void wait();

private:
    void release(bool withApplication);

    std::promise<bool> m_application;
    bool m_released = false;
    std::thread m_thread;
};
