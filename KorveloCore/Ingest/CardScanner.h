#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// Reading what a memory card holds.
namespace CardScanner {

// An EXIF date-time text ("yyyy:MM:dd HH:mm:ss", nothing more or less) read as local
// wall-clock time in the time zone that was current on the first call, as cameras write
// it; nothing when the text does not match. Any thread.
std::optional<QDateTime> exifDate(const QString &text);

} // namespace CardScanner
