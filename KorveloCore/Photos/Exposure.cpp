/*
 * Reads the exposure fields from an image's properties and words them for display. read() keeps
 * the numbers as the file gives them; the text methods decide what is worth showing, and text()
 * strings their results together, so a missing field just drops out of the line.
 */
#include "KorveloCore/Photos/Exposure.h"

#include "KorveloCore/Imaging/ImageSource.h"
#include "KorveloCore/Imaging/PropertyValue.h"

#include <QStringList>

#include <cmath>

namespace {

// To a tenth, halves away from zero; whole results without a fraction, others in the
// shortest decimal form that reads back the same (2.8, never 2.7999...).
QString tenths(double value)
{
    // 2.8284 becomes 28 tenths and prints as 2.8; 7.96 becomes 80 tenths and prints as 8.
    const double rounded = std::round(value * 10) / 10;
    // The bound keeps the value within qint64, where converting a larger double would be
    // undefined.
    if (rounded == std::trunc(rounded) && std::abs(rounded) < 9.0e18)
        return QString::number(qint64(rounded));
    return QString::number(rounded, 'g', QLocale::FloatingPointShortest);
}

// Spaces and tabs only: a model ending in a line break keeps it.
QString trimmedHorizontally(const QString &text)
{
    qsizetype start = 0, end = text.size();
    auto horizontal = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (start < end && horizontal(text[start]))
        ++start;
    while (end > start && horizontal(text[end - 1]))
        --end;
    return text.sliced(start, end - start);
}

} // namespace

std::optional<Exposure> Exposure::read(const QString &path)
{
    ImageSource source(path);
    const auto &properties = source.properties();
    if (!properties || !properties->hasExif)
        return std::nullopt;
    Exposure exposure;
    // The tag may hold several ratings and the first is used; an empty list leaves the ISO absent.
    if (const auto ratings = PropertyValue::numbers(properties->exif, QStringLiteral("ISOSpeedRatings"));
        ratings && !ratings->isEmpty())
        exposure.iso = ratings->first().toLongLong();
    if (const auto model = PropertyValue::text(properties->tiff, QStringLiteral("Model"))) {
        // A model of nothing but spaces and tabs leaves the camera absent, so text() gets no empty
        // part.
        if (const QString trimmed = trimmedHorizontally(*model); !trimmed.isEmpty())
            exposure.camera = trimmed;
    }
    exposure.shutter = PropertyValue::number(properties->exif, QStringLiteral("ExposureTime"));
    exposure.aperture = PropertyValue::number(properties->exif, QStringLiteral("FNumber"));
    exposure.focalLength = PropertyValue::number(properties->exif, QStringLiteral("FocalLength"));
    return exposure;
}

std::optional<QString> Exposure::shutterText() const
{
    // Written as a negated comparison so that NaN is turned away too, which a test for zero or
    // less would let through.
    if (!shutter || !(*shutter > 0))
        return std::nullopt;
    // From 0.3 s up the time is shown in tenths, below that as a fraction with a whole
    // denominator: 0.5 gives "0.5 s", 0.25 gives "1/4 s" and 0.004 gives "1/250 s".
    if (*shutter >= 0.3)
        return tenths(*shutter) + QStringLiteral(" s");
    return QStringLiteral("1/%1 s").arg(qint64(std::llround(1.0 / *shutter)));
}

std::optional<QString> Exposure::apertureText() const
{
    if (!aperture || !(*aperture > 0))
        return std::nullopt;
    return QStringLiteral("f/") + tenths(*aperture);
}

std::optional<QString> Exposure::isoText() const
{
    if (!iso)
        return std::nullopt;
    return QStringLiteral("ISO %1").arg(*iso);
}

std::optional<QString> Exposure::focalText() const
{
    if (!focalLength || !(*focalLength > 0))
        return std::nullopt;
    return tenths(*focalLength) + QStringLiteral(" mm");
}

QString Exposure::text() const
{
    QStringList parts;
    for (const auto &part : {shutterText(), apertureText(), isoText(), focalText(), camera}) {
        if (part)
            parts.append(*part);
    }
    return parts.join(QStringLiteral("    "));
}
