#pragma once

#include <QPointF>

#include <optional>

// The loupe's zoom as the preview window's pane and side panel drive it: its amount, the
// clicks, presets and fit, and the zoom that waits for its picture.
class LoupePaneZoom
{
public:
    virtual ~LoupePaneZoom() = default;

    // The zoom factor, 1 being one photo pixel per screen pixel.
    virtual double zoomAmount() const = 0;
    // The fitted picture's pixel width over the photo's width as shown; none without
    // capture facts or a fitted picture.
    virtual std::optional<double> fitScale() = 0;
    virtual void presetZoom(double amount) = 0;
    // Back to the whole picture.
    virtual void zoomToFit() = 0;
    virtual void zoomClicked(QPointF fraction) = 0;
    // The zoom asked for while the picture to zoom into was not there yet, as a fraction.
    virtual std::optional<QPointF> pendingZoom() const = 0;
    // Leaving the loupe: no zoom waits and no full-size load is waited for.
    virtual void stopWaitingForFull() = 0;
};
