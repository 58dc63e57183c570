#pragma once

#include "KorveloCore/Support/ByteEdits.h"
#include "KorveloCore/FileFormats/JpegSegments.h"
#include "KorveloCore/FileFormats/TiffStructure.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// The byte-level edits behind OrientationFiles::writeEmbedded: the EXIF orientation (tag 274,
// SHORT, count 1) set where it lies, or added in the smallest structure that holds it,
// and tiff:Orientation digits in XMP packets replaced in place. Nothing else moves, so
// the compressed image data is never touched. Pure; any thread.
namespace OrientationPatch {

// A JPEG with the new orientation: the EXIF entries of IFD0 and IFD1 patched, an IFD0
// with the entry appended inside the EXIF segment when it has none, or a new 36-byte
// EXIF segment after the JFIF segment (or the start of image) when there is no EXIF at
// all; every XMP packet's tiff:Orientation digit patched too. Absent when the bytes are
// no JPEG, a segment's length lies, the EXIF structure can't be read or would outgrow
// its segment.
std::optional<ByteEdits> patchJPEGInPlace(QByteArrayView jpeg, int exif);

enum class TIFFResult {
    Patched,    // IFD0 had an orientation entry and now holds the new value
    NotFound,   // a readable structure whose IFD0 has none
    Unreadable, // no TIFF header, IFD0 outside the structure, or an entry sharing bytes with an edit
};

// Sets the value of every orientation entry of IFD0 and IFD1 (the second only counts
// as found when the first had one, and is none when IFD0 links back to itself).
TIFFResult patchTIFF(const TiffStructure &tiff, int exif, ByteEdits &edits);

// A structure whose header is at offset 0 with an orientation entry added to IFD0 (a
// new IFD0 appended, the entries sorted); absent when it can't be read.
std::optional<QByteArray> addOrientation(QByteArrayView tiff, int exif);

// Replaces the digit of every tiff:Orientation="N" and <tiff:Orientation>N< between
// `from` and `to` that is a single digit 1 to 8; the length never changes. False when a
// digit lies in a range already edited.
[[nodiscard]] bool patchXMP(QByteArrayView bytes, qint64 from, qint64 to, int exif, ByteEdits &edits);

// The pixel density of a picture: pixels per inch (unit 2) or per centimetre (unit 3),
// as TIFF states it.
struct Density
{
    quint16 x = 72;
    quint16 y = 72;
    quint16 unit = 2;
};

// The little-endian TIFF structure of a new EXIF block: a header and one IFD0 holding the
// orientation and the tags Exif requires of a JPEG's IFD0 (the density and its unit, and
// chroma samples placed at the centre), so that readers take it as complete.
QByteArray minimalTIFF(int exif, Density density = {});

// The JPEG's first APP1 segment that holds EXIF, and the TIFF structure inside it.
std::optional<JpegSegments::Segment> exifSegmentOf(QByteArrayView jpeg, const JpegSegments::Walk &walk);
QByteArrayView exifBody(QByteArrayView jpeg, const JpegSegments::Segment &segment);

// What a JPEG without EXIF is given: the structure minimalTIFF makes with the JFIF
// header's density, in a segment at `at` (after the JFIF segment, or the start of image).
struct NewExif
{
    qint64 at = 2;
    QByteArray tiff;
};
NewExif newExif(QByteArrayView jpeg, const JpegSegments::Walk &walk, int exif);

// The EXIF segment holding a TIFF structure; none when it would outgrow a segment.
std::optional<QByteArray> exifSegmentWith(const QByteArray &tiff);

} // namespace OrientationPatch
