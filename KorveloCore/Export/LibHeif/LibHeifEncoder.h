#pragma once

#include <QByteArray>
#include <QImage>

// The export's HEIC encoder through libheif (HEVC), inside the HEIF module: reached through
// ExportEncoders::heic, which documents it.
namespace LibHeifEncoder {

// `percent`: the lossy quality, 0 to 100.
QByteArray heic(const QImage &picture, int percent, const QByteArray &exif, const QByteArray &xmp,
                const QByteArray &icc);

} // namespace LibHeifEncoder
