#pragma once

#include <QString>

#include <optional>

// Embedded XMP properties read through Exiv2, whatever the file's format (JPEG, TIFF-based
// RAW files, CR3, HEIF, PNG, WebP...). Never throws; safe on any thread.
namespace Exiv2Xmp {

// The text of one property, by Exiv2 key such as "Xmp.xmp.Rating"; none when the file
// can't be read or has no such property.
std::optional<QString> property(const QString &path, const char *key);

} // namespace Exiv2Xmp
