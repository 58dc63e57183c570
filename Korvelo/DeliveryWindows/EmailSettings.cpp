/*
 * Turns the e-mail settings into compact JSON and back, and keeps that JSON in Defaults under
 * savedKey. Reading is strict about types and lenient about absence: decode() first has typesFit()
 * check the whole record, then fills each field or its default. saved() turns every failure into
 * plain defaults, so its callers need not handle one.
 */
#include "Korvelo/DeliveryWindows/EmailSettings.h"

#include "Platform/Settings/Defaults.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <limits>

namespace {

bool isWholeNumber(const QJsonValue &value)
{
    const double number = value.toDouble();
    return value.isDouble() && std::floor(number) == number && std::abs(number) <= std::numeric_limits<int>::max();
}

// Whether every key present holds its field's JSON type.
bool typesFit(const QJsonObject &record)
{
    for (const char *text : {"to", "subject", "body"})
        if (record.contains(QLatin1String(text)) && !record.value(QLatin1String(text)).isString())
            return false;
    for (const char *flag : {"watermark", "separate", "fromAccount"})
        if (record.contains(QLatin1String(flag)) && !record.value(QLatin1String(flag)).isBool())
            return false;
    return (!record.contains(QLatin1String("longEdge")) || isWholeNumber(record.value(QLatin1String("longEdge"))))
        && (!record.contains(QLatin1String("quality")) || record.value(QLatin1String("quality")).isDouble());
}

} // namespace

std::optional<EmailSettings> EmailSettings::decode(const QByteArray &json)
{
    // Empty or malformed data gives a null document, which is no object and so reads as none.
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject() || !typesFit(document.object()))
        return std::nullopt;
    const QJsonObject record = document.object();
    // The fallbacks below come from a default-made record, so the defaults are written down once,
    // in the struct. As the types are already checked, a fallback is used just for an absent key;
    // a key present as JSON null has been refused.
    const EmailSettings defaults;
    EmailSettings s;
    s.to = record.value(QLatin1String("to")).toString(defaults.to);
    s.subject = record.value(QLatin1String("subject")).toString(defaults.subject);
    s.body = record.value(QLatin1String("body")).toString(defaults.body);
    s.longEdge = record.value(QLatin1String("longEdge")).toInt(defaults.longEdge);
    s.quality = record.value(QLatin1String("quality")).toDouble(defaults.quality);
    s.watermark = record.value(QLatin1String("watermark")).toBool(defaults.watermark);
    s.separate = record.value(QLatin1String("separate")).toBool(defaults.separate);
    s.fromAccount = record.value(QLatin1String("fromAccount")).toBool(defaults.fromAccount);
    return s;
}

QByteArray EmailSettings::encode() const
{
    const QJsonObject record{{"to", to},
                             {"subject", subject},
                             {"body", body},
                             {"longEdge", longEdge},
                             {"quality", quality},
                             {"watermark", watermark},
                             {"separate", separate},
                             {"fromAccount", fromAccount}};
    return QJsonDocument(record).toJson(QJsonDocument::Compact);
}

EmailSettings EmailSettings::saved(const Defaults &settings)
{
    // No stored value becomes empty data, which decode() refuses, so a first use and a damaged
    // record both end in the defaults.
    return decode(settings.dataValue(savedKey).value_or(QByteArray())).value_or(EmailSettings());
}

void EmailSettings::save(Defaults &settings) const
{
    settings.setValue(savedKey, encode());
}
