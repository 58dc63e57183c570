#pragma once

#include "Korvelo/ContactSheet/Library/SheetFilter.h"

#include <functional>

// Narrows or widens the shown sheet by its filter.
class SheetFiltering
{
public:
    virtual ~SheetFiltering() = default;

    // Changes the shown sheet's filter and regroups around the current photo.
    virtual void changeFilter(const std::function<void(SheetFilter &)> &change) = 0;
};
