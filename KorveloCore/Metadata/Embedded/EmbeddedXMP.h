#pragma once

#include "KorveloCore/Support/ByteEdits.h"
#include "KorveloCore/Metadata/Embedded/JpegXMP.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// The XMP packet inside JPEG, TIFF and HEIF files, over the whole file's bytes, whatever
// the file's name says: the container is told by its content. Pure; any thread.
namespace EmbeddedXMP {

enum class Container { Jpeg, Tiff, Heif };

std::optional<Container> container(QByteArrayView file);

// The packet as stored (a JPEG's extension joined in); absent when there is none or the
// structure that would hold it can't be read.
std::optional<QByteArray> packet(Container container, QByteArrayView file);

// Edits that store `packet` in place of the file's packet, or add it; absent when the
// file's structure can't be edited safely (lengths that lie, damaged directories or boxes).
// A JPEG's other segments in `jpegSegments` are replaced along with it.
std::optional<PacketEdit> withPacket(Container container, QByteArrayView file, const QString &packet,
                                     const JpegXMP::Replacements &jpegSegments = {});

// What an edit may change beside the packet: a JPEG's segments, replaced along with it, and
// the IIM block in its AFCP or FotoStation trailer, by its new data; a TIFF's IFD0 tags; a HEIF's Exif
// item, by its new data.
struct Alongside
{
    JpegXMP::Replacements jpegSegments;
    std::optional<QByteArray> trailerIptc;
    QList<quint16> tiffTags;
    std::optional<QByteArray> heifExif;
};

// Whether `edited` is `original` with only its packet and what `alongside` names changed:
// the structure reads, the image data and every other item of metadata are the same, the
// packet reads back as `readBack`, and a HEIF's Exif item and a trailer's IIM block as
// `alongside` gives them.
bool isFaithful(Container container, QByteArrayView original, QByteArrayView edited, const QByteArray &readBack,
                const Alongside &alongside = {});

} // namespace EmbeddedXMP
