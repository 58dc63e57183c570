/*
 * Converts the slide-show settings to a compact JSON record and back. The JSON built from default
 * settings doubles as the pattern decode() checks a stored record against, so a new field belongs
 * in slideShowJson() and in decode() alike.
 */
#include "KorveloCore/Metadata/EditingAids/SlideShowSettings.h"

#include "KorveloCore/Metadata/EditingAids/SettingsRecord.h"
#include "Platform/Settings/Defaults.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

const QString slideShowSettingsKey = QStringLiteral("slideShow");

QJsonObject slideShowJson(const SlideShowSettings &s)
{
    return {{"seconds", s.seconds}, {"waitForSpace", s.waitForSpace}, {"loop", s.loop},
            {"shuffle", s.shuffle}, {"fade", s.fade},                 {"applyCrop", s.applyCrop},
            {"text", s.text}};
}

} // namespace

std::optional<SlideShowSettings> SlideShowSettings::decode(const QByteArray &json)
{
    const std::optional<QJsonObject> record = SettingsRecord::complete(json, slideShowJson(SlideShowSettings()));
    if (!record)
        return std::nullopt;
    SlideShowSettings s;
    // The type check accepts any JSON number, so the range is enforced here: 0 becomes 1, 90
    // becomes 20, and 2.5 stays.
    s.seconds = std::clamp(record->value("seconds").toDouble(), minSeconds, maxSeconds);
    s.waitForSpace = record->value("waitForSpace").toBool();
    s.loop = record->value("loop").toBool();
    s.shuffle = record->value("shuffle").toBool();
    s.fade = record->value("fade").toBool();
    s.applyCrop = record->value("applyCrop").toBool();
    s.text = record->value("text").toString();
    return s;
}

QByteArray SlideShowSettings::encode() const
{
    return QJsonDocument(slideShowJson(*this)).toJson(QJsonDocument::Compact);
}

SlideShowSettings SlideShowSettings::saved(const Defaults &settings)
{
    // With nothing stored, the empty bytes parse to no JSON object, so decode() gives none and the
    // defaults apply.
    return decode(settings.dataValue(slideShowSettingsKey).value_or(QByteArray())).value_or(SlideShowSettings());
}

void SlideShowSettings::save(Defaults &settings) const
{
    settings.setValue(slideShowSettingsKey, encode());
}
