#include "Korvelo/ContactSheet/Grid/LookSettings.h"

#include "Platform/Settings/Defaults.h"

#include <cmath>
#include <limits>

namespace LookSettings {

std::optional<qint64> integer(const QString &key)
{
    if (const auto stored = Defaults::standard().integerValue(key))
        return stored;
    // A whole number written as a floating-point value (a hand-edited settings file) is
    // still that integer; the bound keeps the conversion defined.
    const std::optional<double> stored = Defaults::standard().doubleValue(key);
    constexpr double bound = 9007199254740992.0; // 2^53
    if (stored && std::isfinite(*stored) && std::trunc(*stored) == *stored && std::abs(*stored) <= bound)
        return qint64(*stored);
    return std::nullopt;
}

std::optional<double> number(const QString &key)
{
    const std::optional<double> stored = Defaults::standard().doubleValue(key);
    if (stored && std::isfinite(*stored))
        return stored;
    return std::nullopt;
}

} // namespace LookSettings
