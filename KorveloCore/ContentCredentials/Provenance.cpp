#include "KorveloCore/ContentCredentials/Provenance.h"

#include "KorveloCore/FileFormats/IsoBoxes.h"
#include "KorveloCore/FileFormats/JpegSegments.h"
#include "KorveloCore/FileFormats/Jumbf.h"
#include "KorveloCore/FileFormats/MetadataBytes.h"
#include "KorveloCore/FileFormats/TiffStructure.h"

#include <QFile>

namespace Provenance {

namespace {

constexpr qint64 labelReach = 64;
constexpr qint64 jpegPieceHeader = 8;
// The "uuid" box type that the C2PA specification gives ISO base media files.
const QByteArrayView c2paUuid("\xD8\xFE\xC3\xD6\x1B\x0E\x48\x3C\x92\x97\x58\x28\x87\x7E\xC4\x81", 16);

// A manifest store whose superbox begins within the first bytes of a payload.
bool holdsManifestStore(QByteArrayView payload)
{
    const QByteArrayView head = payload.first(std::min<qint64>(payload.size(), labelReach));
    const qsizetype type = head.indexOf(QByteArrayView("jumb"));
    return type >= 4 && Jumbf::beginsManifestStore(head.sliced(type - 4));
}

} // namespace

bool jpegHasJUMBF(QByteArrayView jpeg)
{
    for (const JpegSegments::Segment &segment : JpegSegments::walk(jpeg).segments) {
        if (segment.marker != JpegSegments::APP11 || !JpegSegments::hasSignature(jpeg, segment, "JP"))
            continue;
        // "JP", the box instance and the sequence number come before the box.
        const QByteArrayView head = jpeg.sliced(segment.payloadOffset(), std::min(segment.payloadSize(), labelReach));
        if (Jumbf::beginsManifestStore(head.sliced(std::min<qint64>(head.size(), jpegPieceHeader))))
            return true;
    }
    return false;
}

bool jpegHasJUMBFPublic(const QString &path)
{
    // Other files would be read whole.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !JpegSegments::isJpeg(file.peek(2)))
        return false;
    const auto bytes = MetadataBytes::read(path);
    return bytes && jpegHasJUMBF(*bytes);
}

bool tiffHasJUMBF(QByteArrayView tiff)
{
    return holdsManifestStore(Jumbf::fromTiff(tiff));
}

bool heifHasJUMBF(QByteArrayView heif)
{
    const auto boxes = IsoBoxes::children(heif, 0, heif.size());
    if (!boxes)
        return false;
    for (const IsoBoxes::Box &box : *boxes) {
        if (box.type == "uuid" && box.payloadSize() >= 16 && heif.sliced(box.payload(), 16) == c2paUuid
            && holdsManifestStore(heif.sliced(box.payload() + 16, box.payloadSize() - 16)))
            return true;
    }
    return false;
}

bool hasCredentials(const QString &path)
{
    // Told by content, not by name: a HEIF file named .jpg must not slip through.
    const auto bytes = MetadataBytes::read(path);
    if (!bytes)
        return false;
    if (JpegSegments::isJpeg(*bytes))
        return jpegHasJUMBF(*bytes);
    if (TiffStructure::at(*bytes, 0, bytes->size()))
        return tiffHasJUMBF(*bytes);
    if (IsoBoxes::isHeif(*bytes))
        return heifHasJUMBF(*bytes);
    // PNG and WebP: the reader's own finding, whole.
    return Jumbf::beginsManifestStore(Jumbf::fromPng(*bytes)) || Jumbf::beginsManifestStore(Jumbf::fromWebp(*bytes));
}

} // namespace Provenance
