/*
 * Reads and writes JSON documents held in single settings values, telling an absent value from a
 * damaged one so that a caller can pass the damage on to write() as keepAside.
 */
#include "KorveloCore/Metadata/EditingAids/StoredJson.h"

#include "Platform/Settings/Defaults.h"

namespace StoredJson {

Stored read(const Defaults &settings, const QString &key)
{
    // Absent is not damaged: there is nothing to keep aside.
    if (!settings.contains(key))
        return {};
    const std::optional<QByteArray> data = settings.dataValue(key);
    if (!data)
        return {std::nullopt, true};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*data, &error);
    if (error.error != QJsonParseError::NoError)
        return {std::nullopt, true};
    return {document, false};
}

std::optional<QJsonArray> array(const Defaults &settings, const QString &key)
{
    const std::optional<QJsonDocument> document = read(settings, key).document;
    if (!document || !document->isArray())
        return std::nullopt;
    return document->array();
}

void write(Defaults &settings, const QString &key, const QJsonDocument &document, bool keepAside)
{
    // Must come before setValue(), which replaces the value to be kept.
    if (keepAside)
        settings.keepAside(key);
    settings.setValue(key, document.toJson(QJsonDocument::Compact));
}

} // namespace StoredJson
