/*
 * Checks parsed JSON against a record of defaults, whose values serve only as type patterns.
 */
#include "KorveloCore/Metadata/EditingAids/SettingsRecord.h"

#include <QJsonDocument>

std::optional<QJsonObject> SettingsRecord::complete(const QByteArray &json, const QJsonObject &defaults)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject stored = document.object();
    // A missing key reads as Undefined, a type no default has, so one test covers both cases.
    for (auto field = defaults.begin(); field != defaults.end(); ++field)
        if (stored.value(field.key()).type() != field.value().type())
            return std::nullopt;
    return stored;
}
