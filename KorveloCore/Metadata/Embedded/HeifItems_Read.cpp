// The turn of a HEIF file's picture, as its item properties give it.
#include "KorveloCore/Metadata/Embedded/HeifItems_Internal.h"

namespace HeifItems {

std::optional<Orientation> orientation(QByteArrayView file)
{
    const auto s = Internal::parse(file);
    const auto properties = s && s->primary ? Internal::parseProperties(file, *s) : std::nullopt;
    return properties ? Internal::shownOrientation(file, *properties, *s->primary) : std::nullopt;
}

} // namespace HeifItems
