#include "KorveloCore/Analysis/FrameAnalyzer.h"

#include "KorveloCore/Analysis/FeaturePrint.h"

namespace FrameAnalyzer {

std::optional<float> distance(const std::optional<QByteArray> &first, const std::optional<QByteArray> &second)
{
    if (!first || !second)
        return std::nullopt;
    const std::optional<FeaturePrint::Values> firstValues = FeaturePrint::read(*first);
    const std::optional<FeaturePrint::Values> secondValues = FeaturePrint::read(*second);
    if (!firstValues || !secondValues)
        return std::nullopt;
    return FeaturePrint::distance(*firstValues, *secondValues);
}

} // namespace FrameAnalyzer
