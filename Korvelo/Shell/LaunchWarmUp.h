#pragma once

#include <thread>

// Loads what the first window's words and symbols need on threads of their own while the
// main thread sets up, where Qt would load them one after the other when the first widget
// measures its words and the first symbol is looked up.
//
// - The font configuration (fontconfig's files and caches), from the start: most of what
//   loading Qt's font database costs, and needed by no one before it.
// - The icon theme's indexes (the named theme's and every one it inherits, hicolor's long
//   one most of all), once the application object exists and the theme is named; Qt's font
//   database and the application font load on the main thread meanwhile.
//
// Main thread only. Between startIconTheme() and finish() nothing else may look up an icon:
// Qt's icon loader is not thread-safe; finish() before the application object goes.
class LaunchWarmUp
{
public:
    // Starts reading the font configuration.
    LaunchWarmUp();

    // Starts reading the icon theme's indexes; the theme is named by now.
    void startIconTheme();
    // Loads Qt's font database and the application font on this thread, then waits for the
    // icon theme.
    void finish();

private:
    std::jthread m_fontConfiguration;
    std::jthread m_iconTheme;
};
