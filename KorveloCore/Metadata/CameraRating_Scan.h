#pragma once

#include <QByteArray>

#include <optional>

// The byte-level search behind CameraRating, on bytes already read from the start of a
// file: XMP text, and TIFF structures at the start and after each "Exif\0\0" header. Pure,
// so it can be tried on any bytes.
namespace CameraRating {

struct Scan
{
    int stars = 0;
    bool definite = false; // a rating field was found, even one giving no stars
};

// The XMP text's rating when it gives 1 to 5 stars, else the TIFF structures'.
Scan scan(const QByteArray &bytes);

// The first xmp:Rating or xap:Rating value from 1 to 5 in raw bytes; 0 when a rating was
// found but none gave stars, absent when there was none.
std::optional<int> fromXmpText(const QByteArray &bytes);

struct PacketRange
{
    qint64 offset;
    qint64 count;
};

// The XMP packet that a TIFF-based file points to from IFD0 (tag 700).
std::optional<PacketRange> xmpPacketRange(const QByteArray &bytes);

} // namespace CameraRating
