#pragma once

#include "Korvelo/MainWindow/Seams/Window/MainWindowViews.h"

// The main window's views, built with the window after the roles: asked for when needed.
class WindowViews
{
public:
    virtual ~WindowViews() = default;

    virtual const MainWindowViews &views() const = 0;
};
