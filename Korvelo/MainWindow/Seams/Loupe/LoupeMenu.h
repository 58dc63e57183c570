#pragma once

class QMenu;

// The loupe's context menu.
class LoupeMenu
{
public:
    virtual ~LoupeMenu() = default;

    // The photo menu for the current photo; none without one.
    virtual QMenu *loupeMenu() = 0;
};
