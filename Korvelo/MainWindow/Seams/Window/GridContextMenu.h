#pragma once

#include <optional>

class QMenu;

// The contact sheet's right-click menu.
class GridContextMenu
{
public:
    virtual ~GridContextMenu() = default;

    // For a clicked cell (none: empty space); none when there is nothing to offer.
    virtual QMenu *gridMenu(std::optional<int> item) = 0;
};
