/*
 * Converts float lists to JSON arrays and back; reading is all or nothing, so one non-numeric
 * element rejects the whole list, while an empty array gives an empty list.
 */
#include "KorveloCore/Analysis/JsonNumbers.h"

namespace JsonNumbers {

QJsonArray toArray(const QList<float> &values)
{
    QJsonArray array;
    for (const float value : values)
        array.append(double(value));
    return array;
}

std::optional<QList<float>> floats(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    QList<float> numbers;
    for (const QJsonValue &element : value.toArray()) {
        if (!element.isDouble())
            return std::nullopt;
        numbers << float(element.toDouble());
    }
    return numbers;
}

} // namespace JsonNumbers
