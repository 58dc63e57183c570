#pragma once

#include <QPointF>

#include <optional>

// The loupe's zoomed picture: the full-size image held for zooming into the current photo,
// and zooming into it.
class ZoomedPicture
{
public:
    virtual ~ZoomedPicture() = default;

    // The held image is dropped: the edits it shows changed.
    virtual void dropHeldFull() = 0;
    // Zooms so that `fraction` of the picture lies under the click or the loupe's centre.
    virtual void zoomIn(QPointF fraction, std::optional<QPointF> atClick) = 0;
    // Forgets the zoom asked for while the picture to zoom into was not there yet.
    virtual void dropPendingZoom() = 0;
};
