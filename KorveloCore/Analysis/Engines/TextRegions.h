#pragma once

#include <QImage>
#include <QList>
#include <QRect>

// Where a picture may show lines of text, found cheaply from its edges so that the word
// reader, which costs about a second on a photo whatever it holds, reads only there: most
// photos of a wedding show no words at all. Close rows of strong edges, of a height type
// may have and longer than they are high, count as a line; each is grown by a margin
// and overlapping ones are joined. Searched at three scales, so that a badge's small
// type and a slide's large title are both found.
namespace TextRegions {

// The regions of a grey picture (Format_Grayscale8) in its pixels, from the top down;
// none when nothing looks like text.
QList<QRect> find(const QImage &grey);

} // namespace TextRegions
