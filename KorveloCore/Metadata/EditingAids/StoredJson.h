#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QString>

#include <optional>

class Defaults;

// Structured settings kept as JSON text in one settings value (field layouts, remembered
// field values). A value that can't be read must not be lost to the next write of the
// same key: the writer keeps it aside first. Any thread, like Defaults.
namespace StoredJson {

struct Stored
{
    // The parsed value; none when nothing is stored or it is not JSON data.
    std::optional<QJsonDocument> document;
    // A value is stored but is not JSON data at all.
    bool damaged = false;
};

Stored read(const Defaults &settings, const QString &key);
// The stored list; none when nothing is stored or the value is no list at all.
std::optional<QJsonArray> array(const Defaults &settings, const QString &key);

// Stores `document` as compact JSON data under `key`. With `keepAside` the value stored
// now is first copied to "<key>.damaged-<UTC time>", for a value the caller could not
// read and is about to replace.
void write(Defaults &settings, const QString &key, const QJsonDocument &document, bool keepAside);

} // namespace StoredJson
