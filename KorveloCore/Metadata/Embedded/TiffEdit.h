#pragma once

#include "KorveloCore/Support/ByteEdits.h"
#include "KorveloCore/FileFormats/TiffStructure.h"

#include <QString>

#include <optional>

// Edits of a TIFF structure that never move a byte: values are changed where they lie, new
// data is appended after the structure's end, and a first directory that must grow is
// appended as a copy with the header pointed at it, so every offset stored anywhere in the
// structure (strips, Exif and maker-note directories) stays valid. The edits count their
// offsets in the buffer the structure views. Pure; any thread.
namespace TiffEdit {

inline constexpr quint16 orientationTag = 274;
inline constexpr quint16 xmpTag = 700;
inline constexpr quint16 exifPointerTag = 34665;

// Sets one IFD0 value: an existing entry with the tag is rewritten in place, otherwise a
// new IFD0 with the entry sorted in is appended. A value longer than 4 bytes takes the
// place of an old value of its size that nothing else shares, or is appended at an even
// offset after the structure. `value` is in the structure's byte order and
// holds a whole number of `type` units. Absent when IFD0 can't be read or points past
// the structure's end (a file cut short).
std::optional<ByteEdits> setValue(const TiffStructure &tiff, quint16 tag, TiffStructure::Type type, const QByteArray &value);

// One directory value to set, as setValue and setExifValues take it.
struct TagValue
{
    quint16 tag = 0;
    TiffStructure::Type type = TiffStructure::Undefined;
    QByteArray value;
};

// The buffer, holding a TIFF structure from its start, with each of `values` set in turn
// by setValue; absent when one can't be.
std::optional<QByteArray> withValues(QByteArrayView tiff, const QList<TagValue> &values);

// Sets values of IFD0 (`image`) and of the Exif directory as setValue sets one: entries
// rewritten in place when their directory has them all, else a copy of the directory
// with the new entries sorted in is appended and pointed at; a structure without an Exif
// directory gets a new one. Absent when IFD0 or the Exif directory can't be read or
// shares bytes with another part of the structure.
std::optional<ByteEdits> setValues(const TiffStructure &tiff, const QList<TagValue> &image, const QList<TagValue> &exif = {});

// The value of an entry of the Exif directory; absent when there is none.
std::optional<QByteArrayView> exifValue(const TiffStructure &tiff, quint16 tag);

// The XMP packet of IFD0 (tag 700); absent when there is none or it does not lie within.
std::optional<QByteArrayView> xmp(const TiffStructure &tiff);

// Edits that store `packet` as IFD0's XMP: in place when padding brings it to the old
// packet's exact size, else appended with 2,048 bytes of padding for later edits to fit.
std::optional<PacketEdit> withXmp(const TiffStructure &tiff, const QByteArray &packet);

// Whether `edited` holds the same directories as `original` (the IFD chain and the
// directories its entries point to, wherever they now lie; each entry's type, count and
// value bytes) and the same image data (strips and tiles), leaving out the tags in
// `changed`. The check of a rewritten TIFF before it may replace the photo.
bool sameContent(const TiffStructure &original, const TiffStructure &edited, const QList<quint16> &changed);

} // namespace TiffEdit
