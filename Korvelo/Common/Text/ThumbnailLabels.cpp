/*
 * Reads the label lines afresh on each call, falling back to one built-in line without storing it.
 */
#include "Korvelo/Common/Text/ThumbnailLabels.h"

#include "Platform/Settings/Defaults.h"

namespace ThumbnailLabels {

QStringList defaultLines()
{
    return {QStringLiteral("{mnn3} {day} {year4} {time} S#:{snum:-3,3}")};
}

QStringList stored()
{
    return Defaults::standard().stringListValue(key).value_or(defaultLines());
}

} // namespace ThumbnailLabels
