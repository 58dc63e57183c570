#pragma once

class QString;

// The reference pane following the loupe: its layout changes and the loupe pictures the
// pipeline delivers.
class ReferenceFollowing
{
public:
    virtual ~ReferenceFollowing() = default;

    // The layout changed: a two-pane layout without a reference takes the current photo.
    virtual void referenceLayoutChanged() = 0;
    // The pane shows a delivered loupe picture when it is the reference photo's.
    virtual void loupeImageArrived(const QString &url) = 0;
};
