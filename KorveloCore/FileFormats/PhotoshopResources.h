#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <optional>

// Repairs the Photoshop resource blocks that JPEG files carry in their APP13 segment (the
// legacy IPTC block): other writers leave out the pad byte after an odd-sized block or
// append zero bytes, and strict readers then reject the whole segment. Pure; any thread.
namespace PhotoshopResources {

// The JPEG with its first repairable APP13 segment repaired, everything else unchanged;
// absent when no APP13 segment before the first scan needed repair.
std::optional<QByteArray> padded(QByteArrayView jpeg);

// An APP13 payload ("Photoshop 3.0" and its blocks) with missing pad bytes added and
// trailing zero bytes dropped; absent when nothing changed or the blocks are damaged.
std::optional<QByteArray> fix(QByteArrayView payload);

// The signature an APP13 payload of resource blocks begins with.
inline const QByteArrayView signature("Photoshop 3.0\0", 14);

// One resource block: "8BIM", its number, its name (the Pascal string with its pad byte,
// as stored) and its data.
struct Resource
{
    quint16 id = 0;
    QByteArray name;
    QByteArray data;
    friend bool operator==(const Resource &, const Resource &) = default;
};

// The blocks of a run of resources (a JPEG's APP13 payloads after their signatures,
// joined). Absent when a block reaches past the end; a missing last pad byte and zero
// bytes after the last block are tolerated, as fix() repairs them.
std::optional<QList<Resource>> resources(QByteArrayView blocks);
// The blocks stored, each padded to an even size.
QByteArray serialized(const QList<Resource> &resources);

// The number of the resource that holds the IPTC-IIM block, and of the MD5 digest of that
// block, by which readers tell whether the block changed since the XMP was last written.
inline constexpr quint16 iptcId = 0x0404;
inline constexpr quint16 iptcDigestId = 0x0425;
// The number of the resource that holds a Photoshop document's Exif, a TIFF structure.
inline constexpr quint16 exifId = 0x0422;
} // namespace PhotoshopResources
