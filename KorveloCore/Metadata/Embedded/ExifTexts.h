#pragma once

#include "KorveloCore/Metadata/IPTC.h"
#include "KorveloCore/Metadata/Embedded/JpegXMP.h"
#include "KorveloCore/Metadata/Embedded/TiffEdit.h"

#include <QByteArrayView>

// The Exif texts that the metadata working group maps to IPTC fields: ImageDescription to
// the caption, Artist to the creators (joined by "; ") and Copyright. Readers that follow
// the group's rules show them before the XMP, so an edit of those fields must reach the
// ones a file has. Pure; any thread.
namespace ExifTexts {

// The IFD0 values of a TIFF structure (a TIFF file, a JPEG's Exif) that store `changes`
// in the tags it already holds (a cleared field leaves an empty text); only those that
// change.
QList<TiffEdit::TagValue> tiffTags(const TiffStructure &tiff, const IPTC::Changes &changes);

// The bytes of a TIFF structure that begins them (a JPEG's Exif body, a Photoshop
// document's Exif resource) with those tags set to `changes`; absent when none
// changes or the structure can't be edited.
std::optional<QByteArray> withTexts(QByteArrayView tiff, const IPTC::Changes &changes);
// The data of a HEIF Exif item with those tags set; absent as for withTexts.
std::optional<QByteArray> withTextsInHeifItem(QByteArrayView exifItem, const IPTC::Changes &changes);

// The JPEG's Exif segment with the tags it already holds in IFD0 set to `changes` (a
// cleared field leaves an empty text); empty when it holds none of them or none changes.
// Absent when the segment's structure can't be edited or outgrows the segment.
std::optional<JpegXMP::Replacements> jpegSegments(QByteArrayView jpeg, const IPTC::Changes &changes);

} // namespace ExifTexts
