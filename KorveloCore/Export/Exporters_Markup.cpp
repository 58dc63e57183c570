/*
 * Builds an XML list and a KML map from the same items, and packs KML text into a zip archive.
 * Both documents are assembled as strings, with values from photos passed through the shared
 * escaping before they are inserted. The XML has an entry for every item, while the map keeps only
 * those whose latitude and longitude both read as finite numbers. Only the archive step writes to
 * disk, and it takes finished KML text rather than items.
 */
#include "KorveloCore/Export/Exporters.h"

#include "KorveloCore/Export/Exporter.h"
#include "KorveloCore/Metadata/IPTC.h"
#include "KorveloCore/Support/ZipArchive.h"

#include <QFileInfo>

#include <cmath>

namespace {

const QString declaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
const QString captureTemplate = QStringLiteral("{datesortdash} {time}");

QString element(const QString &name, const QString &value)
{
    // An empty value leaves the whole element out, so callers can pass an empty string for a fact
    // the photo lacks.
    if (value.isEmpty())
        return {};
    return QStringLiteral("    <") + name + QLatin1Char('>') + Exporters::escaped(value) + QStringLiteral("</") + name
        + QStringLiteral(">\n");
}

QString colorClassName(const Variables::Context &context)
{
    // Classes count from 1 and the names from 0, so class 3 reads index 2. Numbers outside 1 to 8
    // give an empty name, which makes element() drop the entry.
    if (context.colorClass < 1 || context.colorClass > 8)
        return {};
    return context.colorClasses.names().value(qsizetype(context.colorClass - 1));
}

QString photoEntry(const Exporters::Item &item)
{
    const Variables::Context &context = item.context;
    const PhotoInfo &info = context.info;
    QString entry = QStringLiteral("  <photo file=\"") + Exporters::escaped(QFileInfo(item.photo.url()).fileName())
        + QStringLiteral("\" path=\"") + Exporters::escaped(item.photo.url()) + QStringLiteral("\">\n");
    entry += element(QStringLiteral("captured"), Variables::evaluate(captureTemplate, context));
    entry += element(QStringLiteral("camera"), info.model);
    entry += element(QStringLiteral("serial"), info.serial);
    entry += element(QStringLiteral("lens"), info.lens);
    entry += element(QStringLiteral("shutter"), info.exposure.shutterText().value_or(QString()));
    entry += element(QStringLiteral("aperture"), info.exposure.apertureText().value_or(QString()));
    entry += element(QStringLiteral("iso"), info.exposure.iso ? QString::number(*info.exposure.iso) : QString());
    // Numbers are turned into text first, so a zero is written as "0" and these elements are
    // present for every photo, unlike the ones above that may be empty.
    entry += element(QStringLiteral("width"), QString::number(info.width));
    entry += element(QStringLiteral("height"), QString::number(info.height));
    entry += element(QStringLiteral("rating"), QString::number(context.rating));
    entry += element(QStringLiteral("colorclass"), colorClassName(context));
    entry += element(QStringLiteral("tagged"), context.tagged ? QStringLiteral("true") : QStringLiteral("false"));
    // The field id goes into an attribute because ids such as "Description/Caption" hold a slash,
    // which an XML element name can't contain. Fields without a value are skipped.
    for (const IPTC::Field &field : IPTC::fields())
        if (const QString value = context.iptc.value(field.id); !value.isEmpty())
            entry += QStringLiteral("    <iptc field=\"") + Exporters::escaped(field.id) + QStringLiteral("\">")
                + Exporters::escaped(value) + QStringLiteral("</iptc>\n");
    return entry + QStringLiteral("  </photo>\n");
}

std::optional<double> coordinate(const PhotoInfo &info, const QString &key)
{
    bool ok = false;
    const double value = info.extra.value(key).toDouble(&ok);
    // The conversion flag rules out a missing key or text that is no number; the finite test keeps
    // infinity and NaN out of the coordinates.
    return ok && std::isfinite(value) ? std::optional(value) : std::nullopt;
}

// The shortest text that reads back as the same number, always with a decimal point,
// in exponent form for magnitudes below a ten-thousandth: 51.5074, 51.0, 5e-06.
QString degrees(double value)
{
    // Zero is excluded here so that it takes the plain form below and comes out as "0.0".
    if (value != 0 && std::fabs(value) < 0.0001)
        return QString::number(value, 'g', QLocale::FloatingPointShortest);
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

} // namespace

namespace Exporters {

QString xml(const QList<Item> &items)
{
    QString text = declaration + QStringLiteral("<photos count=\"") + QString::number(items.size())
        + QStringLiteral("\">\n");
    for (const Item &item : items)
        text += photoEntry(item);
    return text + QStringLiteral("</photos>\n");
}

Kml kml(const QList<Item> &items, const QString &name)
{
    Kml result;
    QString placemarks;
    for (const Item &item : items) {
        const std::optional<double> latitude = coordinate(item.context.info, QStringLiteral("latitude"));
        const std::optional<double> longitude = coordinate(item.context.info, QStringLiteral("longitude"));
        // A position needs both numbers. Skipped items aren't counted, so `placed` can be smaller
        // than the list.
        if (!latitude || !longitude)
            continue;
        const QString caption = item.context.iptc.value(QStringLiteral("Description/Caption"));
        // The capture date and time stand in when the photo has no caption.
        const QString description = caption.isEmpty() ? Variables::evaluate(captureTemplate, item.context) : caption;
        // KML puts longitude before latitude, then altitude: latitude 51.5074 and longitude
        // -0.1278 become "-0.1278,51.5074,0".
        placemarks += QStringLiteral("  <Placemark>\n    <name>") + escaped(QFileInfo(item.photo.url()).fileName())
            + QStringLiteral("</name>\n    <description>") + escaped(description)
            + QStringLiteral("</description>\n    <Point><coordinates>") + degrees(*longitude) + QLatin1Char(',')
            + degrees(*latitude) + QStringLiteral(",0</coordinates></Point>\n  </Placemark>\n");
        ++result.placed;
    }
    // The document is completed even when nothing was placed; a caller tells an empty map by
    // `placed` being 0.
    result.text = declaration + QStringLiteral("<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n<Document>\n  <name>")
        + escaped(name) + QStringLiteral("</name>\n") + placemarks + QStringLiteral("</Document>\n</kml>\n");
    return result;
}

void writeKMZ(const QString &kml, const QString &target)
{
    try {
        ZipArchive::create(target, {{QStringLiteral("doc.kml"), kml.toUtf8()}});
    } catch (const Korvelo::Error &) {
        // The archive's own error is replaced by the export failure that names the target, so its
        // details don't reach the caller. Exceptions of other types pass through unchanged.
        throw Exporter::Failure::unwritable(target);
    }
}

} // namespace Exporters
