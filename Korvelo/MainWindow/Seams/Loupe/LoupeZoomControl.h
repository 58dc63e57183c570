#pragma once

#include <QPointF>

#include <optional>

// The loupe's zoom as the keys drive it.
class LoupeZoomControl
{
public:
    virtual ~LoupeZoomControl() = default;

    // One zoom step in (1) or out (-1), about `at` or the middle.
    virtual void zoomStep(int step, std::optional<QPointF> at) = 0;
    // Shows the next (1) or previous (-1) zoom target of the photo.
    virtual void cycleZoomTarget(int step) = 0;
    // Zooms in at the smart-zoom target.
    virtual void zoomToTarget() = 0;
    // Moves to the new current photo, keeping the zoom.
    virtual void moveKeepingZoom() = 0;
    // Set when Z is pressed on a zoomed picture: Z's release then zooms out.
    virtual bool zoomOutOnZUp() const = 0;
    virtual void setZoomOutOnZUp(bool on) = 0;
};
