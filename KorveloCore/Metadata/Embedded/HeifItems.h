#pragma once

#include "KorveloCore/Support/ByteEdits.h"
#include "KorveloCore/FileFormats/HeifItemBoxes.h"
#include "KorveloCore/Imaging/Orientation.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <optional>

// The items of a HEIF file that hold its metadata: the Exif item and the XMP item (a
// "mime" item of type application/rdf+xml), found through the "meta" box's item
// information ("iinf") and located through its item locations ("iloc"). Their data is
// replaced or added without decoding or moving the coded image: the new data takes the
// old data's place in its "mdat" (or a new "mdat" at the end), and every item location
// that lay after a size change is moved by it. The turn of the picture is kept the same
// way, in the transform properties ("irot", "imir") of the primary image, which HEIF
// readers apply and which the Exif orientation does not override. Pure; any thread.
namespace HeifItems {

// The items' kinds and their data, read by the item boxes of FileFormats.
using HeifItemBoxes::Kind;
using HeifItemBoxes::data;
using HeifItemBoxes::exifTiffStart;

// Edits that make `data` the data of the first item of a kind, adding the item (described
// by the primary image through a "cdsc" reference) when there is none. Absent when the
// structure can't be edited safely: damaged boxes, a movie box (its chunk offsets would
// go stale), an item stored in pieces apart or outside a top-level "mdat", item
// locations that point into the "meta" box or into the replaced data.
std::optional<ByteEdits> withData(QByteArrayView file, Kind kind, const QByteArray &data);

// The orientation the primary image's transform properties show it in, upright when it
// has none; absent when the boxes can't be read.
std::optional<Orientation> orientation(QByteArrayView file);

// Edits that give the primary image, and the thumbnails that show it, the transform
// properties that show it in `orientation` (none when upright) in place of those it had;
// the coded image and every other property stay. Absent when the structure can't be
// edited safely, as for withData.
std::optional<ByteEdits> withOrientation(QByteArrayView file, Orientation orientation);

// Whether `edited` holds the same items as `original` with the same data and the same
// properties and boxes, leaving out the first items of the `changed` kinds (which may be
// new) and, when `turned`, the transform properties of the images that show the picture.
bool sameContent(QByteArrayView original, QByteArrayView edited, const QList<Kind> &changed, bool turned = false);

} // namespace HeifItems
