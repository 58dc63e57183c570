#pragma once

#include <QByteArray>
#include <QImage>
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// Preset-Snapshots: named copies of one group of settings, one table per kind, kept in the
// setting "snapshots." + the kind's name as a dictionary from name to an opaque blob (the
// JSON of the value, or a ready blob). Nothing is cached: every call reads the settings
// afresh, so every window sees what the others wrote.
//
// Thread: main thread only.
namespace Snapshots {

enum class Kind { MetadataTemplate, Rename, InfoText, Ingest, FieldLayout };

// "metadataTemplate", "rename", "infoText", "ingest", "fieldLayout".
QString name(Kind kind);
std::optional<Kind> kindFrom(const QString &name);
// "snapshots." + name(kind).
QString key(Kind kind);

// Posted with no sender when the saved info views or the active one change.
inline const QString infoViewsChanged = QStringLiteral("KorveloInfoViewsChanged");
// Posted with no sender right after the ingest settings were reloaded from a snapshot.
inline const QString ingestLocalTemplateChanged = QStringLiteral("KorveloIngestLocalTemplateChanged");

// The kind's blobs by name. Entries that are not blobs are left out, not the whole table:
// one damaged entry must not hide (and, on the next save, erase) every other snapshot.
QMap<QString, QByteArray> all(Kind kind);
// The names of all(kind) in the file manager's order.
QStringList names(Kind kind);

// Stores the compact JSON of `value` (a string, number, array or object) under `name`,
// replacing an entry of that name.
void save(const QJsonValue &value, const QString &name, Kind kind);
// Stores a ready blob under `name`.
void saveData(const QByteArray &blob, const QString &name, Kind kind);
// The JSON value stored under `name`; none when absent or not JSON.
std::optional<QJsonValue> load(const QString &name, Kind kind);
// load() when it is a text.
std::optional<QString> loadText(const QString &name, Kind kind);
// Removes `name` (the table is written back even when it had no such name).
void remove(const QString &name, Kind kind);

// The JSON text of one value, also of a bare string ("\"text\""); the reverse gives none
// for anything that is not exactly one JSON value.
QByteArray encode(const QJsonValue &value);
std::optional<QJsonValue> decode(const QByteArray &blob);

// Asks for a name in a modal dialog, filled with `suggested`: the name trimmed of spaces
// and tabs (not line breaks), none when cancelled or blank; a name the kind already has is
// given only after the user agreed to replace it.
std::optional<QString> askName(Kind kind, const QString &suggested);

// The bolt mark: a white bolt on a blue disc, 18 by 18 points, made once.
const QImage &boltImage();
// The sun mark of code replacements: a sun shaded from warm yellow at the top to red at
// the bottom, 18 by 18 points, made once.
const QImage &sunMark();

} // namespace Snapshots
