/*
 * Picks a preview by its long side and compares the shapes of preview and photo.
 */
#include "KorveloCore/Imaging/PreviewChoice.h"

#include <cmath>

namespace PreviewChoice {

qsizetype best(const QList<int> &longSides, int maxPixel)
{
    qsizetype chosen = -1;
    const auto covers = [maxPixel](int longSide) { return maxPixel > 0 && longSide >= maxPixel; };
    for (qsizetype i = 0; i < longSides.size(); ++i) {
        const int side = longSides[i];
        if (chosen < 0) {
            chosen = i;
            continue;
        }
        const int bestSide = longSides[chosen];
        // With maxPixel 1000 and sides 160, 1620, 1024, the choice moves to 1620 (larger), then to
        // 1024 (smaller, still covering). Strict comparisons keep the first of equals.
        if (covers(bestSide) ? covers(side) && side < bestSide : side > bestSide)
            chosen = i;
    }
    return chosen;
}

bool showsAnotherFrame(QSize preview, QSize photo)
{
    if (preview.isEmpty() || photo.isEmpty())
        return false;
    const double previewRatio = double(preview.width()) / preview.height();
    const double photoRatio = double(photo.width()) / photo.height();
    // 160x120 against 6000x4000 is 1.333 against 1.5, 11 % off.
    return std::abs(previewRatio - photoRatio) / photoRatio >= 0.02;
}

} // namespace PreviewChoice
