#pragma once

#include <QByteArray>
#include <QImage>

// The export's encoders: libjpeg-turbo, libtiff, libheif (HEVC, in the HEIF module) and libwebp with its mux,
// each given the picture and the metadata blocks to carry. Every function gives empty
// bytes when its library fails; none throws. Any thread.
//
// `exif` is an EXIF block (TIFF header first), `xmp` a packet in UTF-8, `icc` an ICC
// profile; each may be empty. Quality is 0 to 1.
namespace ExportEncoders {

// With the resolution in the JFIF header too, and `iptcSegments` (whole APP13 segments of
// the IPTC-IIM block) after the profile; the XMP is left to the caller, who may need to
// spread a large packet over extension segments.
QByteArray jpeg(const QImage &picture, double quality, const QByteArray &exif, const QByteArray &icc,
                double resolution, const QByteArray &iptcSegments);
// Uncompressed 8-bit RGB with its resolution, orientation 1 and profile; the camera data
// and XMP go in afterwards through Exiv2, which writes TIFF directories for them.
QByteArray tiff(const QImage &picture, const QByteArray &icc, double resolution);
QByteArray heic(const QImage &picture, double quality, const QByteArray &exif, const QByteArray &xmp,
                const QByteArray &icc);
// Always sRGB, without a profile: the picture is converted first when it is not. Falls
// back to the bare WebP data when the mux can't add the chunks.
QByteArray webp(const QImage &picture, double quality, const QByteArray &xmp, const QByteArray &exif);

} // namespace ExportEncoders
