#pragma once

#include "KorveloCore/Support/ByteEdits.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// The XMP packet of a JPEG file: an APP1 segment in the XMP namespace, and for packets
// larger than one segment, APP1 segments in the extension namespace that carry the rest
// in chunks (ExtendedXMP). Pure; any thread.
namespace JpegXMP {

// The first standard packet, with its extension joined in when all its chunks are there
// and both parse (ExtendedXMP::merged), and what further standard packets add to it
// (ExtendedXMP::withSecond); the standard packet as stored otherwise. Absent when the
// file has none before its first scan.
std::optional<QByteArray> packet(QByteArrayView jpeg);

// Other segments an edit replaces along with the packet: by the offset of each segment
// replaced, the whole segments (marker and length included) that take its place, none
// to drop it.
using Replacements = QMap<qint64, QList<QByteArray>>;

// Edits that make `packet` the file's XMP: the first standard segment is replaced (or a
// new one goes after the leading JFIF and Exif segments), other standard segments and
// the extension that was joined are dropped, a packet too large for one segment is split
// with an extension, and the first Photoshop resource block that needs repair is
// repaired (PhotoshopResources). Only the segments before the first scan change. Absent
// when the segments can't all be walked up to a scan, or the packet can't be split.
std::optional<PacketEdit> withPacket(QByteArrayView jpeg, const QString &packet, const Replacements &replacements = {});

// Whether `edited` walks to a scan, holds the same image data and the same segments
// other than XMP (an APP13 may have been repaired, and `replacements` were made), and reads
// back `readBack`. A trailer that ends the file (AfcpTrailer) is left out, whether its
// offsets were moved yet or not: `withPacket`'s edits alone leave it as it was.
bool isFaithful(QByteArrayView original, QByteArrayView edited, const QByteArray &readBack,
                const Replacements &replacements = {});

} // namespace JpegXMP
