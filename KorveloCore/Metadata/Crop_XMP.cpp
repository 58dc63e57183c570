/*
 * Reads a crop from the Camera Raw properties in XMP text and writes one back. The field constants
 * name the properties for both directions, so reading and writing can't drift apart on a name.
 * Reading weighs the flags first and parses numbers after; writing is a chain of edits in which
 * the text returned by one XMP::set() is the input of the next. Both work on strings alone and
 * open no file.
 */
#include "KorveloCore/Photos/Crop.h"

#include "KorveloCore/Metadata/XMP.h"
#include "KorveloCore/Metadata/XmpNamespace.h"

#include <QRegularExpression>
#include <QSet>

#include <cmath>

namespace {

XMP::Field cameraRaw(const char *name)
{
    return {QStringLiteral("crs"), QString::fromLatin1(name), XmpNamespace::cameraRaw};
}

const XMP::Field topField = cameraRaw("CropTop");
const XMP::Field leftField = cameraRaw("CropLeft");
const XMP::Field bottomField = cameraRaw("CropBottom");
const XMP::Field rightField = cameraRaw("CropRight");
const XMP::Field angleField = cameraRaw("CropAngle");
const XMP::Field hasCrop = cameraRaw("HasCrop");
const XMP::Field alreadyApplied = cameraRaw("AlreadyApplied");
// Marks a crop this program wrote, the only kind that counts in an exported file whose
// pixels already carry another program's develop settings.
const XMP::Field ownCrop{QStringLiteral("korvelo"), QStringLiteral("Crop"), XmpNamespace::korvelo};

// Case is ignored, so "True" and "true" are the same. An absent value equals neither word, which
// lets read() go on when a flag is missing.
bool isLowered(const std::optional<QString> &value, QLatin1String expected)
{
    return value && value->toLower() == expected;
}

// A finite decimal number; an edge written as "nan" or "inf" is no edge.
std::optional<double> decimal(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    bool ok = false;
    const double value = text->toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

} // namespace

std::optional<Crop> Crop::read(const QString &xmp)
{
    // An explicit "False" overrules edges still present in the text; patch() writes it when it
    // removes a crop.
    if (isLowered(XMP::value(hasCrop, xmp), QLatin1String("false")))
        return std::nullopt;
    if (isLowered(XMP::value(alreadyApplied, xmp), QLatin1String("true"))
        && !isLowered(XMP::value(ownCrop, xmp), QLatin1String("true")))
        return std::nullopt;
    const auto t = decimal(XMP::value(topField, xmp)), l = decimal(XMP::value(leftField, xmp)),
               b = decimal(XMP::value(bottomField, xmp)), r = decimal(XMP::value(rightField, xmp));
    // All four edges are needed, as a missing one has no default here; a missing or unreadable
    // angle counts as 0.
    if (!t || !l || !b || !r)
        return std::nullopt;
    const Crop crop{*t, *l, *b, *r, decimal(XMP::value(angleField, xmp)).value_or(0)};
    return crop.isFull() ? std::nullopt : std::optional<Crop>(crop);
}

QString Crop::patch(const QString &xmp, const std::optional<Crop> &crop)
{
    QString text = xmp;
    if (!crop) {
        for (const XMP::Field &field : {topField, leftField, bottomField, rightField, angleField})
            text = XMP::set(field, std::nullopt, text);
        // "False" is written only over an existing flag, so removing a crop from text that never
        // had one adds no property.
        if (XMP::value(hasCrop, text))
            text = XMP::set(hasCrop, QStringLiteral("False"), text);
        if (XMP::value(ownCrop, text))
            text = XMP::set(ownCrop, std::nullopt, text);
        return text;
    }
    // asprintf() writes a decimal point in any locale, the form decimal() reads back; 0.12345678
    // becomes "0.123457".
    text = XMP::set(topField, QString::asprintf("%.6f", crop->top), text);
    text = XMP::set(leftField, QString::asprintf("%.6f", crop->left), text);
    text = XMP::set(bottomField, QString::asprintf("%.6f", crop->bottom), text);
    text = XMP::set(rightField, QString::asprintf("%.6f", crop->right), text);
    text = XMP::set(angleField, QString::asprintf("%.4f", crop->angle), text);
    text = XMP::set(hasCrop, QStringLiteral("True"), text);
    text = XMP::set(ownCrop, QStringLiteral("True"), text);
    // Camera Raw reads "AlreadyApplied" false as "develop these pixels"; it is only
    // added where the crop is the sole setting, so another program's settings keep
    // whatever meaning they had.
    if (isLowered(XMP::value(alreadyApplied, text), QLatin1String("false")) || hasOtherDevelopSettings(text))
        return text;
    return XMP::set(alreadyApplied, QStringLiteral("False"), text);
}

bool Crop::hasOtherDevelopSettings(const QString &xmp)
{
    static const QSet<QString> cropOwn{
        QStringLiteral("CropTop"),   QStringLiteral("CropLeft"),       QStringLiteral("CropBottom"),
        QStringLiteral("CropRight"), QStringLiteral("CropAngle"),      QStringLiteral("HasCrop"),
        QStringLiteral("CropConstrainToWarp"), QStringLiteral("CropConstrainToUnitSquare"),
        QStringLiteral("CropUnit"),  QStringLiteral("CropWidth"),      QStringLiteral("CropHeight"),
        QStringLiteral("AlreadyApplied"), QStringLiteral("RawFileName"), QStringLiteral("HasSettings"),
        QStringLiteral("Version"),   QStringLiteral("ProcessVersion"),
    };
    // Finds a property as an attribute (crs:Name=) or as an element (<crs:Name>). The declaration
    // xmlns:crs= has no colon after "crs" and so doesn't match.
    static const QRegularExpression property(QStringLiteral("crs:([A-Za-z0-9]+)\\s*[=>]"));
    for (auto match = property.globalMatch(xmp); match.hasNext();) {
        if (!cropOwn.contains(match.next().captured(1)))
            return true;
    }
    return false;
}
