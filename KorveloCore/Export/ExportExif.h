#pragma once

#include "KorveloCore/Export/ExportSettings.h"

#include <QByteArray>
#include <QSize>
#include <QString>

// The camera data an export carries, read from the photo's own file and built into an
// EXIF block with Exiv2 (the one place the export engine uses it). Never throws: a file
// Exiv2 can't read adds nothing. Any thread.
namespace ExportExif {

// The EXIF block (a TIFF header and its directories, no JPEG segment header) for an
// export of `pixels` made from `source`: always orientation 1 and `resolution` pixels
// per inch; with the set All the source's EXIF and its descriptive TIFF tags, with All
// except camera info only the four capture-time tags; GPS with either, unless
// `removeLocation`. Maker notes and the source's thumbnail never travel. When camera data
// travel, the EXIF directory also gets the tags the EXIF standard requires of the new file
// (its version, colour space and pixel size, and for `compressed` files the component
// order), and IFD0 of a compressed file its chroma positioning. A `copyright` the export
// carries goes in IFD0's Copyright with any set, over the source's.
struct NewFile
{
    QSize pixels;
    bool sRGB = true;        // the colour space tag: sRGB, or uncalibrated
    bool compressed = true;  // YCbCr coded (JPEG, HEIC, WebP), not TIFF's RGB
};
QByteArray block(const QString &source, ExportSettings::MetadataSet set, bool removeLocation, double resolution,
                 const NewFile &file, const QString &copyright);

// A TIFF file's bytes with the EXIF block's tags, the XMP packet and the IPTC-IIM block
// (`iim`, none when empty) written in by Exiv2; empty when Exiv2 can't write them.
QByteArray intoTiff(const QByteArray &tiff, const QByteArray &exif, const QByteArray &xmp, const QByteArray &iim);

// The ICC profile a file carries (JPEG APP2, TIFF tag, PNG, WebP); empty when none.
QByteArray iccProfile(const QString &path);

} // namespace ExportExif
