#include "Korvelo/ContactSheet/Grid/ClippingLevels.h"

#include "Korvelo/ContactSheet/Grid/LookSettings.h"

#include <algorithm>

namespace ClippingLevels {

int highlight()
{
    return int(std::clamp<qint64>(LookSettings::integer(highlightKey).value_or(standardHighlight), 128, 255));
}

int shadow()
{
    return int(std::clamp<qint64>(LookSettings::integer(shadowKey).value_or(standardShadow), 0, 127));
}

} // namespace ClippingLevels
