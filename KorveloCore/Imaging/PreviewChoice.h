#pragma once

#include <QList>
#include <QSize>

// Which of a file's previews to decode for a picture whose long side is to be at most
// `maxPixel`: the smallest that covers it, so nothing is enlarged and nothing decoded
// larger than needed; else (or with `maxPixel` 0, no limit) the largest. The first wins
// among equals. Pure; any thread.
namespace PreviewChoice {

// The index into `longSides` of the preview to decode; -1 when there is none.
qsizetype best(const QList<int> &longSides, int maxPixel);

// Whether a preview's width-to-height ratio differs from the photo's by 2 % or more: then
// it shows another frame, as when an editor cropped or rotated the photo and left the
// camera's thumbnail behind. Rounding a small thumbnail's sides stays well inside that.
bool showsAnotherFrame(QSize preview, QSize photo);

} // namespace PreviewChoice
