/*
 * Finds the orientation a photo carries, and reads or sets tiff:Orientation in XMP text. A file is
 * tried in a fixed order: a Photoshop document answers from its XMP packet, a HEIF file from its
 * primary image's transforms, and whatever is left from its image properties. Numbers found in XMP
 * are passed on without a check against 1 to 8, so a caller that needs that range must test for
 * it.
 */
#include "KorveloCore/Metadata/Embedded/OrientationFiles.h"

#include "KorveloCore/Metadata/Embedded/HeifItems.h"
#include "KorveloCore/Imaging/ImageSource.h"
#include "KorveloCore/FileFormats/IsoBoxes.h"
#include "KorveloCore/FileFormats/PSD.h"
#include "KorveloCore/Imaging/PropertyValue.h"
#include "KorveloCore/Metadata/XMP.h"
#include "KorveloCore/Metadata/XmpNamespace.h"

#include <QFile>
#include <QRegularExpression>

namespace {

const XMP::Field orientationField{QStringLiteral("tiff"), QStringLiteral("Orientation"), XmpNamespace::tiff};

} // namespace

namespace OrientationFiles {

std::optional<qint64> read(const QString &xmp)
{
    const auto text = XMP::value(orientationField, xmp);
    if (!text)
        return std::nullopt;
    // toLongLong alone would also take surrounding spaces. The pattern demands an optional sign
    // and ASCII digits from end to end: "+6" gives 6, "6.0" gives none.
    static const QRegularExpression integer(QStringLiteral("\\A[+-]?[0-9]+\\z"));
    if (!integer.match(*text).hasMatch())
        return std::nullopt;
    bool ok = false;
    // A number too large for 64 bits passes the pattern but fails here, and counts as no value.
    const qint64 number = text->toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

QString patch(const QString &xmp, std::optional<qint64> exif)
{
    return XMP::set(orientationField, exif ? std::optional<QString>(QString::number(*exif)) : std::nullopt, xmp);
}

// A HEIF file shows its picture as the transform properties of its primary image say,
// whatever its Exif orientation says: libheif, and our thumbnails with it, go by them.
std::optional<qint64> ofHeifFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !IsoBoxes::isHeif(file.peek(12)))
        return std::nullopt;
    // Mapped, not read: only the meta box is touched.
    const uchar *mapped = file.map(0, file.size());
    if (!mapped)
        return std::nullopt;
    // The mapping lasts only as long as `file`, so the answer leaves as a plain number.
    const auto shown = HeifItems::orientation(QByteArrayView(mapped, file.size()));
    return shown ? std::optional<qint64>(shown->exif()) : std::nullopt;
}

qint64 ofFile(const QString &path)
{
    if (PSD::isPSD(path)) {
        const auto packet = PSD::xmp(path);
        return packet ? read(*packet).value_or(1) : 1;
    }
    // A HEIF file whose transforms can't be read falls through to the image properties.
    if (const auto heif = ofHeifFile(path))
        return *heif;
    ImageSource source(path);
    const auto &properties = source.properties();
    if (!properties)
        return 1;
    return PropertyValue::integer(properties->top, QStringLiteral("Orientation")).value_or(1);
}

} // namespace OrientationFiles
