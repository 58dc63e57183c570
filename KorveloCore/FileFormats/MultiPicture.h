#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QSize>

#include <optional>

// The further pictures a camera stores inside its JPEG files after the main image, as the
// Multi-Picture Format (CIPA DC-007) lists them in an APP2 "MPF" segment: most cameras
// put a large thumbnail there (640 pixels up to full HD), far cheaper to decode for a
// contact sheet than the main image and far larger than the 160-pixel Exif thumbnail.
// Pure functions over the file's bytes; any thread.
namespace MultiPicture {

struct Image
{
    qint64 offset = 0; // of its SOI marker in the file
    qint64 size = 0;
    QSize pixels;
    friend bool operator==(const Image &, const Image &) = default;
};

// The large thumbnails (MP types 0x010001 and 0x010002) that lie wholly inside the file
// and carry a readable frame header.
QList<Image> largeThumbnails(QByteArrayView jpeg);

// Where the large thumbnails lie by the MP index alone, read from `head`, the file's bytes
// up to at least its MPF segment: the thumbnails' own bytes need not be among them, so
// `pixels` stays empty and nothing says that they lie inside the file.
QList<Image> largeThumbnailPlaces(QByteArrayView head);

// After a rewrite of the primary image that kept its segments (the MPF one among them)
// and the pictures after it, in order and spacing: the MP index of `rewritten` pointed at
// them again. The primary now ends at `primaryEnd`; in `original` it ended at
// `originalEnd`.
enum class Repoint { noIndex, moved, unreadable };
Repoint repoint(QByteArray &rewritten, qint64 primaryEnd, QByteArrayView original, qint64 originalEnd);

// Every picture the MP index of `jpeg` lists, in the index's order, by its offset in the
// file and its size (the primary at 0); none without a readable index. Whether each lies
// inside the file is the caller's to check.
std::optional<QList<Image>> pictures(QByteArrayView jpeg);

// The MP index of `file` pointed at its pictures where they lie now: `moved` holds, for
// each entry in the index's order, its picture's offset in the file and its size. False,
// with `file` as it was, when the index can't be read, lists another number of pictures,
// or an offset falls before its header or outgrows its field.
bool relocate(QByteArray &file, const QList<Image> &moved);

// The width and height in the frame header of a JPEG stream, from a walk of its markers
// up to the first start of scan.
std::optional<QSize> frameSize(QByteArrayView jpeg);

} // namespace MultiPicture
