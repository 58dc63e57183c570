#pragma once

#include <QString>

#include <optional>

// The loupe's reference pane as the keys drive it.
class ReferenceControl
{
public:
    virtual ~ReferenceControl() = default;

    virtual void copyToReference() = 0;
    virtual void swapWithReference() = 0;
    // Why swapping would change nothing now, in the words of its greyed button; none when
    // it trades places.
    virtual std::optional<QString> whyNoSwap() = 0;
    virtual void toggleLockScrolling() = 0;
};
