#pragma once

// The loupe's clipping display: which segment of its control is chosen, and its redraw.
class ClippingControl
{
public:
    virtual ~ClippingControl() = default;

    virtual int clippingSegment() const = 0;
    virtual void setClippingSegment(int segment) = 0;
    virtual void refreshClipping() = 0;
};
