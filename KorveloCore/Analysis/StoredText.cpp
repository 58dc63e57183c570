/*
 * Holds a recognised line in the precision it is stored with and moves it to and from JSON.
 * Rounding happens in the constructor, so a new value equals the one read back from its own JSON.
 */
#include "KorveloCore/Analysis/StoredText.h"

#include <QJsonArray>

#include <cmath>

namespace {

// Rounded in 32-bit floating point, halves away from zero, as stored values always were.
float roundedTo(float value, float scale)
{
    // With scale 100, 0.876 becomes 87.6, then 88, then 0.88; with scale 1000, 0.1234 becomes
    // 0.123.
    return std::round(value * scale) / scale;
}

} // namespace

StoredText::StoredText(QString text, float confidence, std::array<float, 4> box)
    : t(std::move(text))
    , c(roundedTo(confidence, 100.0F))
{
    for (size_t index = 0; index < box.size(); ++index)
        b[index] = roundedTo(box[index], 1000.0F);
}

QJsonObject StoredText::toJson() const
{
    return {{QStringLiteral("t"), t},
            {QStringLiteral("c"), double(c)},
            {QStringLiteral("b"), QJsonArray{double(b[0]), double(b[1]), double(b[2]), double(b[3])}}};
}

std::optional<StoredText> StoredText::fromJson(const QJsonObject &object)
{
    const QJsonValue text = object.value(QLatin1String("t"));
    const QJsonValue confidence = object.value(QLatin1String("c"));
    const QJsonValue box = object.value(QLatin1String("b"));
    // The count is tested before the loop below reads four fixed positions.
    if (!text.isString() || !confidence.isDouble() || !box.isArray() || box.toArray().size() != 4)
        return std::nullopt;
    StoredText stored;
    stored.t = text.toString();
    // Taken as the file has it, without rounding again.
    stored.c = float(confidence.toDouble());
    const QJsonArray values = box.toArray();
    for (int index = 0; index < 4; ++index) {
        if (!values[index].isDouble())
            return std::nullopt;
        stored.b[size_t(index)] = float(values[index].toDouble());
    }
    return stored;
}
