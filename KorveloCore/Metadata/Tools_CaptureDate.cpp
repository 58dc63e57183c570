/*
 * Reads exif:DateTimeOriginal from XMP text in two forms: a date-time cut to hundredths, and a
 * pair of strings that keeps the fraction digits as written. Both first reduce the value to its
 * whole second in EXIF form and then look for a fraction directly behind it, so a value that fails
 * the first step gives none. The list that decides between embedded metadata and a sidecar is also
 * kept here.
 */
#include "KorveloCore/Metadata/Tools.h"

#include "KorveloCore/Metadata/ExifDate.h"
#include "KorveloCore/Metadata/XMP.h"
#include "KorveloCore/Metadata/XmpNamespace.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

namespace Tools {

namespace {

const XMP::Field dateTimeOriginal{QStringLiteral("exif"), QStringLiteral("DateTimeOriginal"), XmpNamespace::exif};

// The whole second of an XMP date-time in the EXIF form, when the value starts with one.
std::optional<QString> exifForm(const QString &value)
{
    static const QRegularExpression start(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d"));
    if (!start.match(value).hasMatch())
        return std::nullopt;
    // The match guarantees 19 characters: "2024-05-01T12:34:56.78" becomes "2024:05:01 12:34:56",
    // while a date without a time has already given none.
    QString date = value.first(19);
    date[4] = QLatin1Char(':');
    date[7] = QLatin1Char(':');
    date[10] = QLatin1Char(' ');
    return date;
}

std::optional<QString> readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder(file.readAll());
    // Decoding happens when the result is turned into a QString, so the error flag can only be
    // asked after that.
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

const QStringList &embeddedMetadataExtensions()
{
    static const QStringList extensions{QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("tif"),
                                        QStringLiteral("tiff"), QStringLiteral("heic"), QStringLiteral("hif"),
                                        QStringLiteral("psd"),  QStringLiteral("psb")};
    return extensions;
}

std::optional<QDateTime> captureDate(const QString &xmp)
{
    const std::optional<QString> value = XMP::value(dateTimeOriginal, xmp);
    if (!value)
        return std::nullopt;
    const std::optional<QString> whole = exifForm(*value);
    const std::optional<QDateTime> second = whole ? ExifDate::parse(*whole) : std::nullopt;
    if (!second)
        return std::nullopt;
    // Hundredths only when two digits follow the point; a zone or a single digit there
    // reads as the whole second, as the date form written here always has two.
    static const QRegularExpression hundredths(QStringLiteral("^\\.(\\d\\d)"));
    // The value has at least 19 characters once exifForm accepted it, so the slice is at worst
    // empty. ".789" captures 78 and adds 780 ms.
    const QRegularExpressionMatch fraction = hundredths.match(value->sliced(19));
    return fraction.hasMatch() ? second->addMSecs(fraction.captured(1).toInt() * 10) : *second;
}

std::optional<CaptureTime> sidecarCaptureTime(const Photo &photo)
{
    const std::optional<QString> text = readText(photo.sidecar());
    const std::optional<QString> value = text ? XMP::value(dateTimeOriginal, *text) : std::nullopt;
    const std::optional<QString> date = value ? exifForm(*value) : std::nullopt;
    if (!date)
        return std::nullopt;
    // Takes the whole run of digits, unlike captureDate: ".5" stays "5" and ".789" stays "789".
    static const QRegularExpression digits(QStringLiteral("^\\.(\\d+)"));
    const QRegularExpressionMatch fraction = digits.match(value->sliced(19));
    return CaptureTime{*date, fraction.hasMatch() ? fraction.captured(1) : QStringLiteral("00")};
}

} // namespace Tools
