#include "Korvelo/Common/Text/SizeText.h"

#include <QLocale>

#include <array>
#include <cmath>
#include <utility>

namespace SizeText {

QString bytes(qint64 count)
{
    const int decimals = count < 1'000'000 ? 0 : count < 1'000'000'000 ? 1 : 2;
    return QLocale().formattedDataSize(count, decimals, QLocale::DataSizeSIFormat);
}

QString compact(qint64 count)
{
    static const std::array<std::pair<double, QChar>, 3> scales = {
        {{1e9, QLatin1Char('B')}, {1e6, QLatin1Char('M')}, {1e3, QLatin1Char('K')}}};
    const QLocale locale;
    if (count < 1000)
        return locale.toString(count);
    for (const auto &[scale, suffix] : scales) {
        const double scaled = double(count) / scale;
        // One decimal only while it says something: 1.5K, but 58K and 2K rather than 2.0K;
        // 999,999 rounds up to 1M rather than 1000K.
        const double rounded = scaled < 10 ? std::round(scaled * 10) / 10 : std::round(scaled);
        if (rounded < 1)
            continue;
        const int decimals = rounded == std::trunc(rounded) ? 0 : 1;
        return locale.toString(rounded, 'f', decimals) + suffix;
    }
    return locale.toString(count);
}

} // namespace SizeText
