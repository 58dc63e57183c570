#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// The date-time texts of EXIF, as cameras write them.
namespace ExifDate {

// An EXIF date-time text ("yyyy:MM:dd HH:mm:ss", nothing more or less) read as local
// wall-clock time in the time zone that was current on the first call, as cameras write
// it; nothing when the text does not match. Any thread.
std::optional<QDateTime> parse(const QString &text);

} // namespace ExifDate
