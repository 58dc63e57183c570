#pragma once

// The current position moved by the loupe's steps, as the culling keys move it.
class SheetFollowing
{
public:
    virtual ~SheetFollowing() = default;

    // Makes visible position `position` the current one; the loupe shows it, from the
    // first member of its stack.
    virtual void previewFollowSheet(int position) = 0;
};
