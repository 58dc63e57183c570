#pragma once

#include <QImage>
#include <QList>
#include <QRectF>

// The back row of a group photo on a 2048-pixel picture: twenty real faces from the face
// network package's demo photos, each with its head and shoulders, scaled so the faces run
// from 24 to 40 pixels wide, side by side in two staggered lines on grey.
namespace GroupBackRow {

// The faces in the picture.
inline constexpr int faces = 20;

// The picture, with the box of each face (picture pixels, smallest first) added to
// `drawn`; a null picture when the demo photos are not installed. A face's box is the one
// the network draws round it in its own photo, scaled with it.
QImage picture(QList<QRectF> &drawn);

} // namespace GroupBackRow
