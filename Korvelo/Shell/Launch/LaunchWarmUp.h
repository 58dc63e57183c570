#pragma once

#include <QFont>
#include <QList>

#include <functional>
#include <latch>
#include <thread>

// Loads what the first window's words and symbols need on threads of their own while the
// main thread sets up, where Qt would load them one after the other when the first widget
// measures its words and the first symbol is looked up.
//
// - The font configuration (fontconfig's files and caches) from the start, and Qt's font
//   database (every family and style the system has) once the application object exists:
//   both guarded by Qt and fontconfig for use from any thread, and needed by no one before.
// - The collation rules of the user's language, which the sidebar's favourites are sorted
//   by, from the start: ICU shares them between threads.
// - The icon theme's indexes (the named theme's and every theme it inherits, hicolor's long
//   one most of all), once the application object exists and the theme is named; then, on
//   the same thread, the first window's symbols, read and drawn while the main thread makes
//   the font engines, rather than after them as its bars are made.
// Meanwhile the main thread claims the session bus's name, whose answer it waits for.
//
// Main thread only. Between startWithApplication() and finish() nothing else may look up an
// icon: Qt's icon loader is not thread-safe; finish() before the application object goes.
//
// finish() waits for what the threads load, not for their end, and the threads end only once
// let (letThreadsEnd(), after the window's first frame) or with the warm-up: a thread that ends
// gives its stack back and the allocator empties the thread's own memory pool, some twenty
// calls that each flush the page tables of every processor the program runs on, which on a
// virtual machine holds up the main thread 1.5 ms or more a thread.
class LaunchWarmUp
{
public:
    // Starts reading the font configuration.
    LaunchWarmUp();
    // Lets the threads end and joins them, whatever the launch reached.
    ~LaunchWarmUp();
    LaunchWarmUp(const LaunchWarmUp &) = delete;
    LaunchWarmUp &operator=(const LaunchWarmUp &) = delete;

    // Starts loading the font database and the icon theme's indexes, then drawing the
    // symbols with `drawSymbols`: the application object exists and the theme is named.
    void startWithApplication(std::function<void()> drawSymbols = {});
    // Makes the engines of the application font and of `firstWindowFonts` on this thread (Qt
    // keeps engines per thread) while the icon theme is still being read, then waits for the
    // theme and the symbols.
    void finish(const QList<QFont> &firstWindowFonts);
    // Lets the threads end, their work done: once the first frame is on the screen.
    void letThreadsEnd();

private:
    void releaseFontThread();

    std::latch m_applicationMade{1};
    std::latch m_fontsLoaded{1};
    std::latch m_themeRead{1};
    std::latch m_mayEnd{1};
    bool m_released = false;
    bool m_endLet = false;
    std::jthread m_fonts;
    std::jthread m_iconTheme;
};
