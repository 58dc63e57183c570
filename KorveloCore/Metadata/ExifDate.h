#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// The date-time texts of EXIF, as cameras write them, and as XMP carries them.
namespace ExifDate {

// An EXIF date-time text ("yyyy:MM:dd HH:mm:ss", nothing more or less) read as local
// wall-clock time in the time zone that was current on the first call, as cameras write
// it; nothing when the text does not match. Any thread.
std::optional<QDateTime> parse(const QString &text);

// A date read, with the digits after its seconds' point: EXIF keeps them apart
// (SubSecTimeOriginal), XMP writes them into the time.
struct Reading
{
    QDateTime date;
    std::optional<QString> subsecond;
};

// An XMP date text, the form of exif:DateTimeOriginal and photoshop:DateCreated
// ("yyyy-MM-dd", optionally followed by "THH:mm", ":ss", ".s…" and a zone "Z" or "±HH:mm"),
// read as parse() reads an EXIF text. Its zone is not applied: cameras' EXIF texts have none,
// and a photo's time must read the same from either. A date without a time is its midnight;
// a year or a month alone is no time. Nothing when the text does not match. Any thread.
std::optional<Reading> parseXmp(const QString &text);

} // namespace ExifDate
