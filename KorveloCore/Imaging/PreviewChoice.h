#pragma once

#include <QList>

// Which of a file's previews to decode for a picture whose long side is to be at most
// `maxPixel`: the smallest that covers it, so nothing is enlarged and nothing decoded
// larger than needed; else (or with `maxPixel` 0, no limit) the largest. The first wins
// among equals. Pure; any thread.
namespace PreviewChoice {

// The index into `longSides` of the preview to decode; -1 when there is none.
qsizetype best(const QList<int> &longSides, int maxPixel);

} // namespace PreviewChoice
