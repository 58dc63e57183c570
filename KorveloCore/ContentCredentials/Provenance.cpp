#include "KorveloCore/ContentCredentials/Provenance.h"

#include "KorveloCore/Support/ByteReader.h"
#include "KorveloCore/FileFormats/IsoBoxes.h"
#include "KorveloCore/FileFormats/JpegSegments.h"
#include "KorveloCore/FileFormats/Jumbf.h"
#include "KorveloCore/FileFormats/MetadataBytes.h"
#include "KorveloCore/FileFormats/TiffStructure.h"

#include <QFile>

namespace Provenance {

namespace {

constexpr qint64 labelReach = 64;
// The "uuid" box type that the C2PA specification gives ISO base media files.
const QByteArrayView c2paUuid("\xD8\xFE\xC3\xD6\x1B\x0E\x48\x3C\x92\x97\x58\x28\x87\x7E\xC4\x81", 16);

// A JUMBF superbox ("jumb") whose description box ("jumd": a type UUID, toggles and
// a zero-terminated label) is labelled "c2pa", within the first bytes of a payload.
bool holdsManifestStore(QByteArrayView payload)
{
    const QByteArrayView head = payload.first(std::min<qint64>(payload.size(), labelReach));
    const qsizetype superbox = head.indexOf(QByteArrayView("jumb"));
    if (superbox < 0)
        return false;
    const qint64 description = superbox + 4; // its length, then its type
    const qint64 label = description + 8 + 16 + 1;
    return ByteReader::hasBytes(head, description + 4, "jumd") && ByteReader::hasBytes(head, label, QByteArrayView("c2pa\0", 5));
}

} // namespace

bool jpegHasJUMBF(QByteArrayView jpeg)
{
    for (const JpegSegments::Segment &segment : JpegSegments::walk(jpeg).segments) {
        if (segment.marker != JpegSegments::APP11 || !JpegSegments::hasSignature(jpeg, segment, "JP"))
            continue;
        const QByteArrayView head = jpeg.sliced(segment.payloadOffset(), std::min(segment.payloadSize(), labelReach));
        if (head.contains(QByteArrayView("c2pa")) || head.contains(QByteArrayView("jumb")))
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
    return IsoBoxes::isHeif(*bytes) && heifHasJUMBF(*bytes);
}

} // namespace Provenance
