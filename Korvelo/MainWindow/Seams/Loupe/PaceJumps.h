#pragma once

#include <optional>

// The place a jump across the sheet left, which the culling pace keeps so that the user
// can go back to it.
class PaceJumps
{
public:
    virtual ~PaceJumps() = default;

    // None when there was no jump.
    virtual std::optional<int> jumpedFrom() const = 0;
    // Going back to that place: culling goes on there. Gives it, none when there was no jump.
    virtual std::optional<int> returnFromJump() = 0;
};
