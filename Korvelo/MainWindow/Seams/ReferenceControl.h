#pragma once

// The loupe's reference pane as the keys drive it.
class ReferenceControl
{
public:
    virtual ~ReferenceControl() = default;

    virtual void copyToReference() = 0;
    virtual void swapWithReference() = 0;
    virtual void toggleLockScrolling() = 0;
};
