#include "KorveloCore/ContentCredentials/Provenance.h"

#include "KorveloCore/ContentCredentials/C2PA.h"
#include "KorveloCore/ContentCredentials/C2PA_Bmff.h"
#include "KorveloCore/ContentCredentials/C2PA_Remote.h"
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
constexpr qint64 fileTypeReach = 8;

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
    // A file cut off inside the store's segment still carries (damaged) credentials.
    for (const JpegSegments::Segment &segment : JpegSegments::segmentsUpToTheCut(jpeg)) {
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

bool pointsToRemoteCredentials(const QString &path)
{
    const std::optional<QString> type = mime(path);
    try {
        return type && C2PA::remoteManifestOf(*type, path);
    } catch (const C2PA::Error &) {
        return false;
    }
}

bool tiffHasJUMBF(QByteArrayView tiff)
{
    return holdsManifestStore(Jumbf::fromTiff(tiff));
}

namespace {

// The reader's own finding: a C2PA box with a manifest store, read or damaged.
bool bmffHasStore(const C2PA::Bmff::Source &source)
{
    try {
        return !C2PA::Bmff::store(source).isEmpty();
    } catch (const C2PA::Bmff::DamagedBox &) {
        return true;
    } catch (const C2PA::Error &) {
        return false;
    }
}

bool bmffPointsElsewhere(const C2PA::Bmff::Source &source)
{
    try {
        return C2PA::remoteManifest(C2PA::Bmff::xmpPacket(source)).has_value();
    } catch (const C2PA::Error &) {
        return false;
    }
}

// A manifest store where the file's format keeps one.
bool carriesStore(QByteArrayView bytes)
{
    if (JpegSegments::isJpeg(bytes))
        return jpegHasJUMBF(bytes);
    if (TiffStructure::at(bytes, 0, bytes.size()))
        return tiffHasJUMBF(bytes);
    // PNG and WebP: the reader's own finding, whole.
    return Jumbf::beginsManifestStore(Jumbf::fromPng(bytes)) || Jumbf::beginsManifestStore(Jumbf::fromWebp(bytes));
}

} // namespace

bool heifHasJUMBF(QByteArrayView heif)
{
    return bmffHasStore(C2PA::Bmff::bufferSource(heif));
}

namespace {

// `orAnAddress`: whether the address of credentials kept elsewhere counts. A rewrite breaks
// those as surely as a store of the file's own, so the writers keep off both.
bool findsCredentials(const QString &path, bool orAnAddress)
{
    // Told by content, not by name: a HEIF file named .jpg must not slip through. A video
    // is walked box by box rather than read whole.
    QFile file(path);
    if (file.open(QIODevice::ReadOnly) && IsoBoxes::beginsWithFileType(file.peek(fileTypeReach))) {
        const C2PA::Bmff::Source source = C2PA::Bmff::fileSource(file);
        return bmffHasStore(source) || (orAnAddress && bmffPointsElsewhere(source));
    }
    const auto bytes = MetadataBytes::read(path);
    return bytes && (carriesStore(*bytes) || (orAnAddress && C2PA::remoteManifest(*bytes)));
}

} // namespace

bool hasCredentials(const QString &path)
{
    return findsCredentials(path, true);
}

bool carriesManifestStore(const QString &path)
{
    return findsCredentials(path, false);
}

} // namespace Provenance
