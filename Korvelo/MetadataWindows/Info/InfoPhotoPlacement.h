#pragma once

#include <QString>

#include <optional>

// Where the Info window shows the photo beside its fields: the setting
// "infoPhotoPlacement", in the picker's order.
enum class InfoPhotoPlacement { left, middle, right };

namespace InfoPhotoPlacements {

inline const QString settingsKey = QStringLiteral("infoPhotoPlacement");

// "left", "middle", "right".
QString toString(InfoPhotoPlacement placement);
// Exact texts only.
std::optional<InfoPhotoPlacement> fromString(const QString &text);
// The stored placement: any text but "left" and "middle", and a value that is no text,
// reads as right.
InfoPhotoPlacement stored();

} // namespace InfoPhotoPlacements
