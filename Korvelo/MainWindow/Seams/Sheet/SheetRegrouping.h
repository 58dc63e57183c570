#pragma once

#include <optional>

// Rebuilds the shown sheet's cells after its photos' order or groups changed.
class SheetRegrouping
{
public:
    virtual ~SheetRegrouping() = default;

    // Around photo `keeping` (none: the first cell), the selected photos staying selected.
    virtual void regroup(std::optional<int> keeping) = 0;
};
