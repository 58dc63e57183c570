/*
 * Turns an export job into JSON and back. toJson() and fromJsonStrictly() must agree on each key
 * and type, as the strict reader rejects the whole job over one bad field. decode() makes up for
 * missing keys by laying the stored object over a default job's JSON before it calls the strict
 * reader. A new member therefore needs an entry in toJson(), or jobs stored without it would no
 * longer load.
 */
#include "KorveloCore/Export/ExportJob.h"

#include "KorveloCore/Export/JsonFields.h"

#include <QJsonDocument>

QJsonObject ExportJob::toJson() const
{
    QJsonObject object{
        {QStringLiteral("kind"), text(kind)},
        {QStringLiteral("location"), text(location)},
        {QStringLiteral("subfolder"), subfolder},
        {QStringLiteral("existing"), text(existing)},
        {QStringLiteral("renameOn"), renameOn},
        {QStringLiteral("rename"), rename},
        {QStringLiteral("settings"), settings.toJson()},
        {QStringLiteral("watermarkOn"), watermarkOn},
        {QStringLiteral("watermark"), watermark.toJson()},
        {QStringLiteral("applyTemplate"), applyTemplate},
        {QStringLiteral("after"), text(after)},
        {QStringLiteral("galleryTitle"), galleryTitle},
        {QStringLiteral("galleryCaption"), galleryCaption},
        {QStringLiteral("galleryLongEdge"), galleryLongEdge},
        {QStringLiteral("galleryWatermark"), galleryWatermark},
        {QStringLiteral("csvHeader"), csvHeader},
        {QStringLiteral("csvLine"), csvLine},
    };
    // Left out when there is no folder; the strict reader takes a missing key as none.
    if (folderPath)
        object.insert(QStringLiteral("folderPath"), *folderPath);
    return object;
}

QByteArray ExportJob::encoded() const
{
    return QJsonDocument(toJson()).toJson(QJsonDocument::Compact);
}

std::optional<ExportJob> ExportJob::fromJsonStrictly(const QJsonObject &object)
{
    using namespace JsonFields;
    // A missing key gives an undefined value, not an error, so the readers below report it as an
    // empty optional.
    const auto key = [&](const char *name) { return object.value(QLatin1String(name)); };
    // The number is the count of the enumeration's values and has to grow when one is added.
    const auto kind = choice<Kind>(key("kind"), 5, &text);
    const auto location = choice<Location>(key("location"), 4, &text);
    const auto subfolder = string(key("subfolder"));
    const QJsonValue folder = key("folderPath");
    const auto existing = choice<Existing>(key("existing"), 2, &text);
    const auto renameOn = boolean(key("renameOn"));
    const auto rename = string(key("rename"));
    const auto watermarkOn = boolean(key("watermarkOn"));
    const auto watermark = key("watermark").isObject() ? Watermark::fromJson(key("watermark").toObject()) : std::nullopt;
    const auto applyTemplate = boolean(key("applyTemplate"));
    const auto after = choice<After>(key("after"), 3, &text);
    const auto galleryTitle = string(key("galleryTitle"));
    const auto galleryCaption = string(key("galleryCaption"));
    const auto galleryLongEdge = whole(key("galleryLongEdge"));
    const auto galleryWatermark = boolean(key("galleryWatermark"));
    const auto csvHeader = string(key("csvHeader"));
    const auto csvLine = string(key("csvLine"));
    // The only optional key: missing and null both mean no folder, but a value of another type,
    // such as a number, rejects the job.
    const bool folderReads = folder.isUndefined() || folder.isNull() || folder.isString();
    if (!kind || !location || !subfolder || !folderReads || !existing || !renameOn || !rename
        || !key("settings").isObject() || !watermarkOn || !watermark || !applyTemplate || !after || !galleryTitle
        || !galleryCaption || !galleryLongEdge || !galleryWatermark || !csvHeader || !csvLine)
        return std::nullopt;
    // The values are matched to members by position, in the order the struct declares them.
    // Swapping two neighbours of one type, such as csvHeader and csvLine, would still compile and
    // mix them up.
    return ExportJob{*kind,
                     *location,
                     *subfolder,
                     folder.isString() ? std::optional(folder.toString()) : std::nullopt,
                     *existing,
                     *renameOn,
                     *rename,
                     ExportSettings::fromJson(key("settings").toObject()),
                     *watermarkOn,
                     *watermark,
                     *applyTemplate,
                     *after,
                     *galleryTitle,
                     *galleryCaption,
                     *galleryLongEdge,
                     *galleryWatermark,
                     *csvHeader,
                     *csvLine};
}

std::optional<ExportJob> ExportJob::decode(const QByteArray &bytes)
{
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    // Empty bytes, broken JSON and a top-level array all end here.
    if (!document.isObject())
        return std::nullopt;
    // Merged at the top level only: a stored nested object is taken whole.
    QJsonObject merged = ExportJob().toJson();
    const QJsonObject stored = document.object();
    // Stored values win over the defaults. An object holding only "kind" as "Web Gallery" thus
    // gives a default job of that kind. Keys the strict reader doesn't know are merged too, but
    // have no effect.
    for (auto entry = stored.begin(); entry != stored.end(); ++entry)
        merged.insert(entry.key(), entry.value());
    return fromJsonStrictly(merged);
}
