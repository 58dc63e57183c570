#pragma once

#include "KorveloCore/FileFormats/PhotoshopResources.h"
#include "KorveloCore/Metadata/IPTC.h"
#include "KorveloCore/Metadata/Embedded/EmbeddedXMP.h"
#include "KorveloCore/Metadata/Embedded/JpegXMP.h"
#include "KorveloCore/Metadata/Embedded/TiffEdit.h"

#include <QByteArrayView>

#include <optional>

// The legacy IPTC-IIM block of a photo file (a JPEG's Photoshop APP13 segments, a TIFF's
// IPTC or Photoshop tag) in the IPTC fields that the metadata working group maps its
// datasets to. Readers that follow the group's rules take the block's values over the XMP
// while its digest matches, so an edit must reach the block too. Pure; any thread.
namespace LegacyIptc {

// The items of each field the block holds, by field id (a text field has one). Texts are
// decoded by the block's encoding (IptcIim::encoding). Empty when the file has no block
// or it can't be read. Some cameras and newsroom programs keep the block in a JPEG's AFCP
// or FotoStation trailer instead (`trailerBlock`, IptcTrailers::block): its items fill the fields
// the standard block lacks.
IPTC::Items read(EmbeddedXMP::Container container, QByteArrayView file,
                 const std::optional<QByteArrayView> &trailerBlock = std::nullopt);
// The same for a Photoshop document's image resources.
IPTC::Items read(const QList<PhotoshopResources::Resource> &resources);

// The segments that store `changes` in a JPEG's block: the fields' datasets replaced
// (values cut to the lengths the standard allows), every text in UTF-8 with the block
// saying so, and the digest resource set to the new block's; every Photoshop APP13
// segment is replaced. Empty when the file has no block or no dataset changes. Absent
// when the block can't be read or no longer fits the segments.
std::optional<JpegXMP::Replacements> jpegSegments(QByteArrayView jpeg, const IPTC::Changes &changes);

// A new block for a file that has none, holding `changes` as jpegSegments stores them.
// Empty when none of the fields has a dataset or a value.
QByteArray newBlock(const IPTC::Changes &changes);

// A new block in the Photoshop APP13 segments of a JPEG that has none, with its digest;
// none for an empty block or one too large for a segment.
QList<QByteArray> newJpegSegments(const QByteArray &block);

// The block of the trailer (IptcTrailers) that ends a JPEG with `changes` stored as jpegSegments
// stores them, to keep it in step with the standard block: readers that know the trailer
// show its values too. None when the trailer holds no block that reads, or no dataset
// changes.
std::optional<QByteArray> trailerBlock(QByteArrayView jpeg, const IPTC::Changes &changes);

// The same for a TIFF: the new values of its IPTC tag and, where its Photoshop tag holds
// the block or its digest, of that tag. Empty when the file has no block or no dataset
// changes; absent when either tag can't be read.
std::optional<QList<TiffEdit::TagValue>> tiffTags(QByteArrayView file, const IPTC::Changes &changes);

// A Photoshop document's image resources with `changes` stored in its block as
// jpegSegments stores them, the digest resource set or added; the resources as they were
// when there is no block or no dataset changes. Absent when the block can't be read.
std::optional<QList<PhotoshopResources::Resource>> withChanges(const QList<PhotoshopResources::Resource> &resources,
                                                               const IPTC::Changes &changes);

} // namespace LegacyIptc
