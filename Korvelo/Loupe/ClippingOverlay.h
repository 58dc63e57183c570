#pragma once

#include <QImage>

// The loupe's clipping warning drawn over a picture: opaque red (255, 0, 0) where any
// channel reaches the highlight level, opaque blue (0, 80, 255) where every channel is at
// or under the shadow level, transparent elsewhere; red wins where both hold.
//
// Thread: any; works on values only.
namespace ClippingOverlay {

// Which clipping the loupe's control marks: its segment number.
enum Segment { off = 0, highlights = 1, shadows = 2, both = 3 };

// The overlay of `picture` at its pixel size, premultiplied ARGB; null for a null picture
// or the "off" segment. Levels outside 0 ... 255 are brought within.
QImage make(const QImage &picture, int highlight, int shadow, int segment);

} // namespace ClippingOverlay
