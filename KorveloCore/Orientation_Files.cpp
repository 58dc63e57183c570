/*
 * Reads a photo's orientation number from an XMP packet or a file, and writes one into packet
 * text. For a PSD, ofFile uses the packet and read(); for other files, the image properties. A
 * file that yields no number counts as 1.
 */
#include "KorveloCore/Orientation.h"

#include "KorveloCore/ImageSource.h"
#include "KorveloCore/PSD.h"
#include "KorveloCore/PropertyValue.h"
#include "KorveloCore/XMP.h"
#include "KorveloCore/XmpNamespace.h"

#include <QRegularExpression>

namespace {

const XMP::Field orientationField{QStringLiteral("tiff"), QStringLiteral("Orientation"), XmpNamespace::tiff};

} // namespace

std::optional<qint64> Orientation::read(const QString &xmp)
{
    const auto text = XMP::value(orientationField, xmp);
    if (!text)
        return std::nullopt;
    // toLongLong alone would skip spaces around the number; here " 6" is refused.
    static const QRegularExpression integer(QStringLiteral("\\A[+-]?[0-9]+\\z"));
    if (!integer.match(*text).hasMatch())
        return std::nullopt;
    // Digits that overflow 64 bits pass the pattern and are refused here.
    bool ok = false;
    const qint64 number = text->toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

QString Orientation::patch(const QString &xmp, std::optional<qint64> exif)
{
    return XMP::set(orientationField, exif ? std::optional<QString>(QString::number(*exif)) : std::nullopt, xmp);
}

qint64 Orientation::ofFile(const QString &path)
{
    if (PSD::isPSD(path)) {
        const auto packet = PSD::xmp(path);
        return packet ? read(*packet).value_or(1) : 1;
    }
    ImageSource source(path);
    const auto &properties = source.properties();
    if (!properties)
        return 1;
    return PropertyValue::integer(properties->top, QStringLiteral("Orientation")).value_or(1);
}
