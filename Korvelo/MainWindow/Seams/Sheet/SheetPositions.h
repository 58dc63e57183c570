#pragma once

// The grid positions of the shown sheet's visible photos, which the window keeps.
class SheetPositions
{
public:
    virtual ~SheetPositions() = default;
    // Rebuilds the grid position of each visible photo after the sheet's order changed.
    virtual void rebuildPositions() = 0;
};
