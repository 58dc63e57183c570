#include "KorveloCore/Metadata/Embedded/OrientationFiles.h"

#include "KorveloCore/Support/ByteReader.h"
#include "KorveloCore/Metadata/Embedded/HeifItems.h"
#include "KorveloCore/Imaging/ImageSource.h"
#include "KorveloCore/FileFormats/IsoBoxes.h"
#include "KorveloCore/FileFormats/PSD.h"
#include "KorveloCore/Imaging/PropertyValue.h"
#include "KorveloCore/FileFormats/TiffStructure.h"
#include "KorveloCore/Metadata/XMP.h"
#include "KorveloCore/Metadata/XmpNamespace.h"

#include <QFile>
#include <QRegularExpression>

namespace {

const XMP::Field orientationField{QStringLiteral("tiff"), QStringLiteral("Orientation"), XmpNamespace::tiff};

// The orientation of a HEIF file's Exif item. Exiv2 0.27 ignores the base offsets of
// item locations, which libheif and others write, and then finds no Exif at all.
std::optional<qint64> heifOrientation(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !IsoBoxes::isHeif(file.peek(12)))
        return std::nullopt;
    // Mapped, not read: only the meta box and the Exif item are touched.
    const uchar *mapped = file.map(0, file.size());
    if (!mapped)
        return std::nullopt;
    const auto exif = HeifItems::data(QByteArrayView(mapped, file.size()), HeifItems::Kind::Exif);
    const auto header = exif ? ByteReader::be32(*exif, 0) : std::nullopt;
    const auto tiff = header ? TiffStructure::at(*exif, 4 + qint64(*header), exif->size()) : std::nullopt;
    const auto ifd0 = tiff ? tiff->ifd(tiff->firstIfdOffset()) : std::nullopt;
    const auto *entry = ifd0 ? ifd0->find(274) : nullptr;
    const auto value = entry && entry->count == 1 ? tiff->numbers(*entry) : std::nullopt;
    return value ? std::optional<qint64>(qint64(value->first())) : std::nullopt;
}

} // namespace

namespace OrientationFiles {

std::optional<qint64> read(const QString &xmp)
{
    const auto text = XMP::value(orientationField, xmp);
    if (!text)
        return std::nullopt;
    static const QRegularExpression integer(QStringLiteral("\\A[+-]?[0-9]+\\z"));
    if (!integer.match(*text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 number = text->toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

QString patch(const QString &xmp, std::optional<qint64> exif)
{
    return XMP::set(orientationField, exif ? std::optional<QString>(QString::number(*exif)) : std::nullopt, xmp);
}

qint64 ofFile(const QString &path)
{
    if (PSD::isPSD(path)) {
        const auto packet = PSD::xmp(path);
        return packet ? read(*packet).value_or(1) : 1;
    }
    if (const auto heif = heifOrientation(path))
        return *heif;
    ImageSource source(path);
    const auto &properties = source.properties();
    if (!properties)
        return 1;
    return PropertyValue::integer(properties->top, QStringLiteral("Orientation")).value_or(1);
}

} // namespace OrientationFiles
