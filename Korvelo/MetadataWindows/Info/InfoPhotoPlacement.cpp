/*
 * Maps the photo placement to and from its setting text; fromString compares against toString's
 * output, so the two can't drift apart, and stored falls back to right.
 */
#include "Korvelo/MetadataWindows/Info/InfoPhotoPlacement.h"

#include "Platform/Settings/Defaults.h"

namespace InfoPhotoPlacements {

QString toString(InfoPhotoPlacement placement)
{
    switch (placement) {
    case InfoPhotoPlacement::left:
        return QStringLiteral("left");
    case InfoPhotoPlacement::middle:
        return QStringLiteral("middle");
    case InfoPhotoPlacement::right:
        break;
    }
    return QStringLiteral("right");
}

std::optional<InfoPhotoPlacement> fromString(const QString &text)
{
    // A new placement must be added to this list as well as to toString, or its text reads back as
    // nullopt.
    for (auto placement : {InfoPhotoPlacement::left, InfoPhotoPlacement::middle, InfoPhotoPlacement::right})
        if (toString(placement) == text)
            return placement;
    return std::nullopt;
}

InfoPhotoPlacement stored()
{
    return fromString(Defaults::standard().stringValue(settingsKey).value_or(QString()))
        .value_or(InfoPhotoPlacement::right);
}

} // namespace InfoPhotoPlacements
