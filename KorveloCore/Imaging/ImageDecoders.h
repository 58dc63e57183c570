#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

// The pixel half of the image-reading adapter: decoders over libjpeg-turbo, libtiff,
// libheif, libwebp, LibRaw and Qt. Only ImageSource and the thumbnail cache call these.
// Every function is safe on any bytes: a damaged or hostile file gives a null image, and a
// declared size that the file could not plausibly hold (PixelBudget) is refused before any
// allocation.
// None applies an EXIF orientation; `file` for HEIF applies the container's own transforms.
// Any thread may call them.
namespace ImageDecoders {

// The decoded picture scaled down so its long side is at most `maxPixel` (0: no limit).
// Decoders that can scale while decoding (JPEG DCT scaling, WebP) never build the full
// picture first.
QImage jpeg(QByteArrayView bytes, int maxPixel);
QImage tiff(QByteArrayView bytes, int maxPixel);

// The file's main picture by its content: JPEG, TIFF, HEIF/AVIF, WebP, Photoshop's
// merged picture, camera RAW (a half-size LibRaw rendering, stored pixel orientation) or
// whatever Qt reads.
QImage file(const QString &path, int maxPixel);

// A HEIF file's thumbnail item, with the container's transforms applied: the smallest that
// covers `maxPixel` on its long side, else the largest, scaled to fit. Null when the file
// has none.
QImage heifThumbnail(const QString &path, int maxPixel);

// The size of the picture `file` decodes at full size, read from the file's headers
// alone, before any rotation: a HEIF image's "ispe" (its coded size, whatever its Exif
// says), the size LibRaw renders a RAW file at (without the sensor's masked borders),
// else the header of a JPEG, WebP, Photoshop, TIFF or Qt-readable file. Absent when
// none reads it.
std::optional<QSize> size(const QString &path);

// The size LibRaw renders a camera RAW file's image at, in stored pixel orientation:
// the visible area, without the sensor's masked borders.
std::optional<QSize> rawSize(const QString &path);

// The size of the largest preview LibRaw finds in a camera RAW file (for CR3 and many
// others the camera's full-size JPEG), and that preview decoded to at most `maxPixel`.
std::optional<QSize> rawPreviewSize(const QString &path);
QImage rawPreview(const QString &path, int maxPixel);

// JPEG bytes of `image` at `quality` (0 to 100); empty on failure.
QByteArray encodeJpeg(const QImage &image, int quality);

// `image` scaled down (never up) so its long side is at most `maxPixel` (0: unchanged).
QImage scaledToFit(const QImage &image, int maxPixel);

} // namespace ImageDecoders
