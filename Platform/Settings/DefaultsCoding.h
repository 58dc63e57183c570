#pragma once

#include <QByteArray>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// The file format of the defaults store: a readable JSON object, one entry per key, in
// which every value reads back with the type it was stored with. JSON alone would turn a
// double 3.0 into an integer and has no dates or bytes, so those are written as one-key
// tagged objects: {"$double": 0.5}, {"$date": "2024-05-01T10:00:00.000Z"},
// {"$data": "<base64>"}. A dictionary key that begins with "$" is written with one more
// "$", so a stored dictionary can never be mistaken for a tag.
namespace DefaultsCoding {

// The value as the store keeps it: bool, qint64, double, QString, QByteArray, QDateTime
// (UTC), QVariantList and QVariantMap, nested. Other integer and floating types, string
// lists and JSON values are converted; nullopt for anything the file can't hold.
std::optional<QVariant> canonical(const QVariant &value);

// Whether two canonical values would be written the same way. Unlike QVariant's ==,
// an integer never equals a double and NaN equals NaN.
bool identical(const QVariant &a, const QVariant &b);

// Indented JSON with top-level entries on lines of their own (see decode()).
// `values` must hold canonical values.
QByteArray encode(const QVariantMap &values);

struct Decoded
{
    QVariantMap values;
    bool damaged = false; // something in the bytes did not decode and was left out
};

// Every entry that decodes. When the text is not valid JSON, the entries are recovered
// one by one from the layout encode() writes, so damage costs only the entries it hit.
Decoded decode(const QByteArray &bytes);

} // namespace DefaultsCoding
