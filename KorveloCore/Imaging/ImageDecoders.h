#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

struct FileHead;

// The pixel half of the image-reading adapter: decoders over libjpeg-turbo, libtiff,
// libheif, libwebp, LibRaw and Qt. Only ImageSource, the thumbnail cache and the contact
// sheet's quick previews call these.
// Every function is safe on any bytes: a damaged or hostile file gives a null image, and a
// declared size that the file could not plausibly hold (PixelBudget) is refused before any
// allocation.
// None applies an EXIF orientation; `file` for HEIF applies the container's own transforms.
// Any thread may call them.
namespace ImageDecoders {

// How closely a picture must come to the size asked for: at most `maxPixel` on its long
// side, or near it, within a tenth either way, which spares a JPEG the smooth rescale
// after its DCT scaling for a contact sheet's thumbnail, drawn fitted to its cell anyway.
enum class Fit { AtMost, Near };

// The decoded picture scaled down so its long side is at most `maxPixel` (0: no limit), or
// with Fit::Near decoded straight at the DCT scaling nearest `maxPixel` when one lands
// within a tenth of it. Decoders that can scale while decoding (JPEG DCT scaling, WebP)
// never build the full picture first.
QImage jpeg(QByteArrayView bytes, int maxPixel, Fit fit = Fit::AtMost);
QImage tiff(QByteArrayView bytes, int maxPixel);

// The file's main picture by its content: JPEG, TIFF, HEIF/AVIF, WebP, Photoshop's
// merged picture, camera RAW (a half-size LibRaw rendering, stored pixel orientation) or
// whatever Qt reads.
QImage file(const QString &path, int maxPixel);

// A HEIF file's thumbnail item, with the container's transforms applied: the smallest that
// covers `maxPixel` on its long side, else the largest, scaled to fit. Null when the file
// has none.
QImage heifThumbnail(const QString &path, int maxPixel);

// A HEIF file's picture for a contact sheet's cell of `maxPixel`, from one reading of its
// boxes, with the container's transforms applied: the thumbnail item `heifThumbnail`
// would pick when its long side reaches half the size the image can fill (the sheet
// enlarges it by less than two), else the image itself scaled to fit, since HEVC has no
// reduced decode. Null when the file can't be read.
QImage heifSheetPicture(const QString &path, int maxPixel);

// The size of the picture `file` decodes at full size, read from the file's headers
// alone, before any rotation: a HEIF image's "ispe" (its coded size, whatever its Exif
// says), the size LibRaw renders a RAW file at (without the sensor's masked borders),
// else the header of a JPEG, WebP, Photoshop, TIFF or Qt-readable file. Absent when
// none reads it.
std::optional<QSize> size(const QString &path);

// The size LibRaw renders a camera RAW file's image at, in stored pixel orientation:
// the visible area, without the sensor's masked borders. `head`, when given, holds the
// file's first bytes, read already: LibRaw reads them from memory.
std::optional<QSize> rawSize(const QString &path);
std::optional<QSize> rawSize(const QString &path, const FileHead &head);

// While one lives (on any thread), rawSize keeps the readers it made for the next files,
// instead of making one for every file: for reading the sizes of many files at once.
struct RawSizeBatch
{
    RawSizeBatch();
    ~RawSizeBatch();
    RawSizeBatch(const RawSizeBatch &) = delete;
    RawSizeBatch &operator=(const RawSizeBatch &) = delete;
};

// A camera RAW file's own rendering by LibRaw, camera white balance, 8 bits, in sRGB,
// turned as the file's orientation says, its long side at most `maxPixel` (0: full size).
// Null when LibRaw can't read the file or it claims more pixels than PixelBudget allows.
QImage rawRendering(const QString &path, int maxPixel);

// The size of the largest preview LibRaw finds in a camera RAW file (for CR3 and many
// others the camera's full-size JPEG), and that preview decoded to at most `maxPixel`.
std::optional<QSize> rawPreviewSize(const QString &path);
QImage rawPreview(const QString &path, int maxPixel);
// The RAW data rendered at full size by LibRaw, with the camera's white balance, in stored
// pixel orientation; null when LibRaw can't render the file.
QImage rawRendered(const QString &path);

// JPEG bytes of `image` at `quality` (0 to 100); empty on failure.
QByteArray encodeJpeg(const QImage &image, int quality);

// `image` scaled down (never up) so its long side is at most `maxPixel` (0: unchanged).
QImage scaledToFit(const QImage &image, int maxPixel);

} // namespace ImageDecoders
