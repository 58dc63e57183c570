#pragma once

class GridView;

// The contact sheet's grid.
class ShownGrid
{
public:
    virtual ~ShownGrid() = default;

    // None before the window is built.
    virtual GridView *grid() const = 0;
};
