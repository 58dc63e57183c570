#pragma once

// The ratings inside the stacks of the shown sheet.
class StackRatings
{
public:
    virtual ~StackRatings() = default;

    // The highest rating among a stack's members other than the one on show.
    virtual int insideRating(int position) const = 0;
};
