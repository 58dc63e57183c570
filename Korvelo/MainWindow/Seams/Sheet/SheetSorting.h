#pragma once

#include "Korvelo/ContactSheet/Library/SortMethod.h"

// The shown sheet's order, and the toolbar that shows it.
class SheetSorting
{
public:
    virtual ~SheetSorting() = default;

    virtual void setSort(SortMethod sort, bool reverse) = 0;
    // Brings the toolbar's controls in step with the shown sheet.
    virtual void refreshToolbar() = 0;
};
