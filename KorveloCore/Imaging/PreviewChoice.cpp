#include "KorveloCore/Imaging/PreviewChoice.h"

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
        if (covers(bestSide) ? covers(side) && side < bestSide : side > bestSide)
            chosen = i;
    }
    return chosen;
}

} // namespace PreviewChoice
