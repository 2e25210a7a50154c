#pragma once

#include <future>
#include <thread>

// Loads the fonts on a second thread while the program reads its settings and builds its
// window; the first window with text would otherwise wait for this on the main thread
// (several milliseconds: fontconfig parses dozens of files, then Qt lists every font).
//
//     FontWarmUp fonts;                       // first thing in main: fontconfig at once
//     QApplication app(argc, argv);
//     const auto fontList = fonts.ApplicationCreated(); // Qt's font list too
//     ...
//     fonts.Wait();                           // before the first window is shown
class FontWarmUp
{
public:
    // Ends the work with the application still alive: declared after it, gone before it.
    class Scope
    {
    public:
        explicit Scope(FontWarmUp& owner) : owner_(owner) {}
        ~Scope() { owner_.Wait(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        FontWarmUp& owner_;
    };

    FontWarmUp();
    ~FontWarmUp() { Wait(); }
    FontWarmUp(const FontWarmUp&) = delete;
    FontWarmUp& operator=(const FontWarmUp&) = delete;

    [[nodiscard]] Scope ApplicationCreated();
    void Wait();

private:
    void Release(bool withApplication);

    std::promise<bool> application_;
    bool released_ = false;
    std::thread thread_;
};
