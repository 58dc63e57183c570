#include "KorveloCore/Export/Exporter.h"

#include "KorveloCore/Export/ExportEncoders.h"
#include "KorveloCore/Export/ExportExif.h"
#include "KorveloCore/Export/ExportRecord.h"
#include "KorveloCore/Metadata/Embedded/JpegXMP.h"
#include "KorveloCore/Metadata/Embedded/LegacyIptc.h"
#include "KorveloCore/Photos/Photo.h"
#include "KorveloCore/Support/FileName.h"

#include <QColorSpace>

#include <cmath>

namespace {

using Format = ExportSettings::Format;

// The packet every export's XMP starts from; its toolkit names this program.
const QString &emptyPacket()
{
    static const QString packet = QStringLiteral(
        "<?xpacket begin=\"\uFEFF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\" x:xmptk=\"Korvelo\">\n"
        " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
        "  <rdf:Description rdf:about=\"\"></rdf:Description>\n"
        " </rdf:RDF>\n"
        "</x:xmpmeta>\n"
        "<?xpacket end=\"w\"?>\n");
    return packet;
}

IPTC::Changes exportChangesOf(const IPTC::Values &values)
{
    IPTC::Changes changes;
    for (auto value = values.cbegin(); value != values.cend(); ++value)
        changes.insert(value.key(), IPTC::Value(value.value()));
    return changes;
}

QString xmpPacket(const IPTC::Values &kept)
{
    const IPTC::Changes changes = exportChangesOf(kept);
    return changes.isEmpty() ? emptyPacket() : IPTC::patch(emptyPacket(), changes, false);
}

const QString exportCopyrightField = QStringLiteral("Copyright");

// What one encoding needs besides the quality, worked out once for the size search.
struct Carried
{
    QByteArray exif;
    QString xmp;
    QByteArray iim; // the IPTC-IIM block, empty for none
    QByteArray icc;
    double resolution = 300;
};

QByteArray encodedOnce(const QImage &picture, const Photo &photo, Format format, double quality, const Carried &carried)
{
    const QByteArray xmp = carried.xmp.toUtf8();
    QByteArray bytes;
    switch (format) {
    case Format::Jpeg: {
        const QByteArray pixels = ExportEncoders::jpeg(picture, quality, carried.exif, carried.icc, carried.resolution,
                                                       LegacyIptc::newJpegSegments(carried.iim).join());
        // A packet too large for one segment goes on in extension segments.
        const std::optional<PacketEdit> edit = pixels.isEmpty() ? std::nullopt : JpegXMP::withPacket(pixels, carried.xmp);
        bytes = edit ? edit->edits.applied(pixels) : QByteArray();
        break;
    }
    case Format::Tiff: {
        const QByteArray pixels = ExportEncoders::tiff(picture, carried.icc, carried.resolution);
        bytes = pixels.isEmpty() ? QByteArray() : ExportExif::intoTiff(pixels, carried.exif, xmp, carried.iim);
        break;
    }
    case Format::Heic: bytes = ExportEncoders::heic(picture, quality, carried.exif, xmp, carried.icc); break;
    case Format::WebP:
        bytes = ExportEncoders::webp(picture, quality, xmp, carried.exif);
        if (bytes.isEmpty())
            throw Exporter::Failure::unwritable(QStringLiteral("/"));
        return bytes;
    }
    if (bytes.isEmpty())
        throw Exporter::Failure::unwritable(photo.url());
    return bytes;
}

// The limit in bytes; none for no limit, for TIFF, and for a limit beyond any file.
std::optional<qint64> limitBytes(const ExportSettings &settings)
{
    if (!settings.limitMB || settings.format == Format::Tiff || !std::isfinite(*settings.limitMB))
        return std::nullopt;
    const double bytes = std::floor(*settings.limitMB * 1048576.0);
    if (bytes >= 9.0e18)
        return std::nullopt;
    return qint64(bytes);
}

} // namespace

namespace Exporter {

QByteArray encode(const QImage &picture, const Photo &photo, const ExportSettings &settings, const IPTC::Values &iptc)
{
    Carried carried;
    carried.resolution = settings.resolution;
    const bool sRGB = !picture.colorSpace().isValid() || picture.colorSpace() == QColorSpace(QColorSpace::SRgb)
        || settings.format == Format::WebP;
    const IPTC::Values kept = metadataKept(iptc, settings);
    // The copyright also goes where most readers look first, EXIF and the IPTC-IIM block
    // (JPEG and TIFF have one): many never read it from the XMP.
    const QString copyright = kept.value(exportCopyrightField);
    carried.exif = ExportExif::block(photo.url(), settings.metadata, settings.removeLocation, settings.resolution,
                                     {picture.size(), sRGB, settings.format != Format::Tiff}, copyright);
    carried.xmp = ExportRecord::marked(xmpPacket(kept), FileName::name(photo.url()));
    if (!copyright.isEmpty())
        carried.iim = LegacyIptc::newBlock(exportChangesOf({{exportCopyrightField, copyright}}));
    if (settings.format != Format::WebP)
        carried.icc = (picture.colorSpace().isValid() ? picture.colorSpace() : QColorSpace(QColorSpace::SRgb)).iccProfile();

    QByteArray best = encodedOnce(picture, photo, settings.format, settings.quality, carried);
    const std::optional<qint64> limit = limitBytes(settings);
    if (!limit || best.size() <= *limit)
        return best;
    // Halving the quality eight times finds the best fitting one within a 256th of the
    // range; each try is a whole encoding, so the search stops there.
    double low = 0.05;
    double high = settings.quality;
    bool fitted = false;
    for (int step = 0; step < 8; ++step) {
        const double middle = (low + high) * 0.5;
        QByteArray bytes = encodedOnce(picture, photo, settings.format, middle, carried);
        if (bytes.size() <= *limit) {
            best = std::move(bytes);
            fitted = true;
            low = middle;
        } else {
            high = middle;
        }
    }
    return fitted ? best : encodedOnce(picture, photo, settings.format, 0.05, carried);
}

} // namespace Exporter
