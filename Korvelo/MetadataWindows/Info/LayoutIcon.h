#pragma once

#include "Korvelo/MetadataWindows/Info/InfoPhotoPlacement.h"

#include <QPalette>
#include <QPixmap>

class QPainter;

// The miniature of the Info window's layout on each tile of the placement picker: blocks
// of lines for the fields and a photo block where the photo goes, in the accent colour
// when it is the placement chosen, grey otherwise.
struct LayoutIcon
{
    InfoPhotoPlacement placement;
    bool on;

    static constexpr QSize size{38, 26};

    // Drawn into the frame at the origin, `size` large.
    void paint(QPainter &painter, const QPalette &palette) const;
    QPixmap pixmap(const QPalette &palette, qreal ratio = 1) const;
};
