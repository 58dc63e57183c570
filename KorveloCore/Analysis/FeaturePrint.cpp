#include "KorveloCore/Analysis/FeaturePrint.h"

#include "KorveloCore/Analysis/OpenCV/OpenCVFeatures.h"
#include "Platform/Process/LazyModule.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace FeaturePrint {

namespace {

// Changes whenever the values or their meaning change, so older bytes read as no print.
constexpr char tag[4] = {'K', 'F', 'P', '1'};

using OpenCVFeatures::colourCount;
using OpenCVFeatures::layoutCount;
using OpenCVFeatures::valueCount;
constexpr qsizetype byteCount = sizeof(tag) + valueCount * sizeof(float);

// How much each half weighs in the distance: layout alone tells a recomposed frame from
// the next pose, colour alone a different scene lit alike. Chosen on bursts made from
// real photographs (see the tests) so that 0.3 keeps the meaning stacking gives it.
constexpr float layoutWeight = 0.7F;
constexpr float colourWeight = 0.8F;

float euclidean(const Values &first, const Values &second, int from, int count)
{
    double sum = 0;
    for (int index = from; index < from + count; ++index) {
        const double difference = double(first[index]) - second[index];
        sum += difference * difference;
    }
    return float(std::sqrt(sum));
}

} // namespace

std::optional<QByteArray> make(const QImage &picture)
{
    if (picture.isNull() || picture.width() < 1 || picture.height() < 1)
        return std::nullopt;
    // Computed in the imaging module, loaded on the first print: a launch needs no OpenCV.
    static const auto computed = LazyModule::function<Values(const QImage &)>("korvelo-imaging", "korveloFeatureValues");
    if (!computed)
        return std::nullopt;
    const Values values = computed(picture);

    QByteArray bytes(tag, sizeof(tag));
    bytes.reserve(byteCount);
    for (float value : std::as_const(values)) {
        char little[sizeof(float)];
        qToLittleEndian(value, little);
        bytes.append(little, sizeof(little));
    }
    return bytes;
}

bool isPrint(const QByteArray &bytes)
{
    return bytes.size() == byteCount && bytes.startsWith(QByteArrayView(tag, sizeof(tag)));
}

std::optional<Values> read(const QByteArray &bytes)
{
    if (!isPrint(bytes))
        return std::nullopt;
    Values values;
    values.reserve(valueCount);
    for (qsizetype offset = sizeof(tag); offset < byteCount; offset += qsizetype(sizeof(float))) {
        const float value = qFromLittleEndian<float>(bytes.constData() + offset);
        // Stored bytes may have been damaged on disk; a value that is not finite would
        // make every distance to it fail the stacking test silently anyway.
        if (!std::isfinite(value))
            return std::nullopt;
        values.append(value);
    }
    return values;
}

float distance(const Values &first, const Values &second)
{
    if (first.size() != valueCount || second.size() != valueCount)
        return 1.0F;
    // Unit vectors lie at most 2 apart.
    const float layout = euclidean(first, second, 0, layoutCount) / 2.0F;
    const float colour = euclidean(first, second, layoutCount, colourCount);
    return std::min(1.0F, layoutWeight * layout + colourWeight * colour);
}

} // namespace FeaturePrint
