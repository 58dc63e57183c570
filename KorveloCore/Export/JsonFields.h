#pragma once

#include <QJsonValue>
#include <QString>

#include <cmath>
#include <optional>

// One stored JSON value read as the type a field expects: none for a missing key or a
// value of another type, so each reader decides between a default and refusing the whole
// record. Shared by the stored export settings, jobs and presets.
namespace JsonFields {

// The case whose text is exactly `value` (case and spaces included), or none; the stored
// texts are the shown ones, never the case names. `count` cases, numbered from 0.
template <typename Enum>
std::optional<Enum> choice(const QJsonValue &value, int count, QString (*text)(Enum))
{
    if (!value.isString())
        return std::nullopt;
    for (int at = 0; at < count; ++at)
        if (text(Enum(at)) == value.toString())
            return Enum(at);
    return std::nullopt;
}

inline std::optional<QString> string(const QJsonValue &value)
{
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

inline std::optional<bool> boolean(const QJsonValue &value)
{
    return value.isBool() ? std::optional(value.toBool()) : std::nullopt;
}

inline std::optional<double> number(const QJsonValue &value)
{
    return value.isDouble() ? std::optional(value.toDouble()) : std::nullopt;
}

// A whole number that a double holds exactly; 2.5 or 1e300 is none.
inline std::optional<qint64> whole(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (number != std::floor(number) || std::fabs(number) > 9.0e15)
        return std::nullopt;
    return qint64(number);
}

} // namespace JsonFields
