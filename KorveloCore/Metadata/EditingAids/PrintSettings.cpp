/*
 * Stores the print settings as one compact JSON record and reads them back. printSettingsJson()
 * serves both ways: encode() writes its result, and decode() takes the one built from default
 * settings as the pattern of keys and types a stored record must have. Ranges are applied on
 * reading, not on saving.
 */
#include "KorveloCore/Metadata/EditingAids/PrintSettings.h"

#include "KorveloCore/Metadata/EditingAids/SettingsRecord.h"
#include "Platform/Settings/Defaults.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

const QString printSettingsKey = QStringLiteral("printSettings");

// A key added here makes records saved without it unreadable, so saved() then gives all defaults.
QJsonObject printSettingsJson(const PrintSettings &s)
{
    return {{"proofs", s.proofs},   {"columns", s.columns}, {"rows", s.rows},
            {"caption", s.caption}, {"header", s.header},   {"footer", s.footer},
            {"applyCrop", s.applyCrop}};
}

// A stored count, whole or not, however large, as a count the sheet offers.
int countWithin(const QJsonValue &stored, int lowest, int highest)
{
    // Clamped while still a double, because converting one beyond int's range is undefined. For
    // columns, 3.7 gives 3, 0 gives 1 and 1e12 gives 10.
    return int(std::clamp(stored.toDouble(), double(lowest), double(highest)));
}

} // namespace

std::optional<PrintSettings> PrintSettings::decode(const QByteArray &json)
{
    const std::optional<QJsonObject> record = SettingsRecord::complete(json, printSettingsJson(PrintSettings()));
    if (!record)
        return std::nullopt;
    PrintSettings s;
    s.proofs = record->value("proofs").toBool();
    s.columns = countWithin(record->value("columns"), minColumns, maxColumns);
    s.rows = countWithin(record->value("rows"), minRows, maxRows);
    s.caption = record->value("caption").toString();
    s.header = record->value("header").toString();
    s.footer = record->value("footer").toString();
    s.applyCrop = record->value("applyCrop").toBool();
    return s;
}

QByteArray PrintSettings::encode() const
{
    return QJsonDocument(printSettingsJson(*this)).toJson(QJsonDocument::Compact);
}

PrintSettings PrintSettings::saved(const Defaults &settings)
{
    return decode(settings.dataValue(printSettingsKey).value_or(QByteArray())).value_or(PrintSettings());
}

void PrintSettings::save(Defaults &settings) const
{
    settings.setValue(printSettingsKey, encode());
}
