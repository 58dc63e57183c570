#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QString>

#include <optional>

// The medium-sized JPEG preview that Canon cameras store in CR3 files, found by walking the
// file's ISO base media boxes, with the camera's orientation. Serves small thumbnails
// without opening the RAW image; every failure gives nothing so the caller falls back.
namespace CR3Preview {

// The largest long side, in pixels, for which the stored preview is used.
inline constexpr int size = 1620;

struct Found
{
    QByteArray jpeg;     // a complete JPEG stream, from FF D8 FF through FF D9
    int orientation = 1; // EXIF number 1 to 8
};

// Where the walk of the file's first bytes found the preview: the byte range of the
// preview box after its user type, and the orientation seen before it.
struct Location
{
    int orientation = 1;
    qint64 dataStart = 0;
    qint64 end = 0;
};

// The preview of a file named .cr3 (any case). Reads at most 2 MiB of the file.
std::optional<Found> read(const QString &path);

// The preview decoded for a contact sheet's cell of `maxPixel`, near that size
// (ImageDecoders::Fit::Near), and turned to `display`
// (EXIF number) or else to the file's own orientation; nothing when `maxPixel` is above
// `size` or the preview is smaller than nine tenths of `maxPixel`, so the caller falls
// back to its general path.
QImage picture(const QString &path, int maxPixel, std::optional<int> display);

// Pure steps of `read`, kept apart from the file so they can be tested and fuzzed.
// `locate` walks the top-level boxes within `head` (the file's first bytes); `jpeg` cuts
// the JPEG stream out of the file bytes between `from` and `to`.
std::optional<Location> locate(QByteArrayView head);
std::optional<QByteArray> jpeg(QByteArrayView file, qint64 from, qint64 to);

// The orientation tag of the first IFD of the TIFF structure at `at`, when it is 1 to 8.
std::optional<int> tiffOrientation(QByteArrayView data, qint64 at);

} // namespace CR3Preview
