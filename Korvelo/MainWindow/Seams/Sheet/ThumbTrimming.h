#pragma once

// Keeps the thumbnail loads to the cells in view.
class ThumbTrimming
{
public:
    virtual ~ThumbTrimming() = default;

    // Cancels the thumbnail loads of cells that left the view.
    virtual void dropThumbsOutOfView() = 0;
};
