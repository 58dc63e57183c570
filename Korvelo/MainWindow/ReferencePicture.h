#pragma once

// The reference pane's picture: the full image held for zooming it, and showing the
// reference photo again.
class ReferencePicture
{
public:
    virtual ~ReferencePicture() = default;

    virtual void forgetHeldFull() = 0;
    // Only with a two-pane layout.
    virtual void refreshReference() = 0;
};
