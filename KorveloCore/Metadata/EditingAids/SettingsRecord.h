#pragma once

#include <QByteArray>
#include <QJsonObject>

#include <optional>

// The all-or-nothing reading of a settings record stored as JSON data: a record missing a
// field, or holding one with another type, is read as not there at all rather than
// merged with defaults, so a half-damaged record never mixes with guesses.
namespace SettingsRecord {

// The JSON object in `json` when it has every key of `defaults` with the same JSON type.
std::optional<QJsonObject> complete(const QByteArray &json, const QJsonObject &defaults);

} // namespace SettingsRecord
