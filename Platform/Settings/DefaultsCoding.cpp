/*
 * Converts setting values to the tagged JSON of the settings file and back in three stages.
 * canonical() narrows a QVariant to the few types the file can hold, toJson() turns that result
 * into JSON, and fromJson() reverses it. The container helpers call back into these functions for
 * their elements, so one element that can't be converted fails the whole value around it. Only at
 * the top level is a failure confined: decodeObject() drops the bad entry, sets the damaged flag
 * and goes on. Text that doesn't parse as an object goes to salvage(), which relies on the exact
 * indentation encode() produces.
 */
#include "Platform/Settings/DefaultsCoding.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>

#include <cmath>
#include <limits>

namespace DefaultsCoding {

namespace {

// These spellings are part of the file format. If one changed, values already written under the
// old tag would reach the end of taggedFromJson() and be dropped as damaged.
const QString doubleTag = QStringLiteral("$double");
const QString dateTag = QStringLiteral("$date");
const QString dataTag = QStringLiteral("$data");

// All or nothing: a list of three strings and one unsupported value is refused whole, since
// leaving the value out would shorten the list unnoticed.
std::optional<QVariant> canonicalList(const QVariantList &list)
{
    QVariantList result;
    result.reserve(list.size());
    for (const QVariant &element : list) {
        std::optional<QVariant> converted = canonical(element);
        if (!converted)
            return std::nullopt;
        result.append(*converted);
    }
    return QVariant(result);
}

std::optional<QVariant> canonicalMap(const QVariantMap &map)
{
    QVariantMap result;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        std::optional<QVariant> converted = canonical(it.value());
        if (!converted)
            return std::nullopt;
        result.insert(it.key(), *converted);
    }
    return QVariant(result);
}

std::optional<QVariant> canonicalUnsigned(quint64 value)
{
    // A value above 9223372036854775807 is refused, as the cast below would turn it into a
    // negative number.
    if (value > quint64(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    return QVariant(qint64(value));
}

// ---- writing

QJsonValue toJson(const QVariant &value);

// "$date" becomes "$$date" and "$$x" becomes "$$$x". Adding one "$" to whatever is there lets the
// reader undo it by removing exactly one.
QString escapedKey(const QString &key)
{
    return key.startsWith(QLatin1Char('$')) ? QLatin1Char('$') + key : key;
}

QJsonValue doubleToJson(double value)
{
    // JSON has no literal for NaN or the infinities, so they are written as text inside the tag,
    // and doubleFromJson() accepts exactly these three spellings.
    if (std::isnan(value))
        return QJsonObject{{doubleTag, QStringLiteral("nan")}};
    if (std::isinf(value))
        return QJsonObject{{doubleTag, value > 0 ? QStringLiteral("inf") : QStringLiteral("-inf")}};
    return QJsonObject{{doubleTag, value}};
}

// Takes canonical values only: any other type, an invalid QVariant included, reaches
// Q_UNREACHABLE(), which is undefined behaviour. Run canonical() first.
QJsonValue toJson(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::LongLong:
        return QJsonValue(value.toLongLong());
    case QMetaType::Double:
        return doubleToJson(value.toDouble());
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QByteArray:
        return QJsonObject{{dataTag, QString::fromLatin1(value.toByteArray().toBase64())}};
    case QMetaType::QDateTime: {
        const QDateTime date = value.toDateTime();
        // An invalid date becomes an empty string, which dateFromJson() reads back as an invalid
        // date and not as damage.
        return QJsonObject{{dateTag, date.isValid() ? date.toUTC().toString(Qt::ISODateWithMs) : QString()}};
    }
    case QMetaType::QVariantList: {
        QJsonArray array;
        for (const QVariant &element : value.toList())
            array.append(toJson(element));
        return array;
    }
    case QMetaType::QVariantMap: {
        QJsonObject object;
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            object.insert(escapedKey(it.key()), toJson(it.value()));
        return object;
    }
    default:
        Q_UNREACHABLE();
    }
}

// ---- reading

std::optional<QVariant> fromJson(const QJsonValue &json);

// True for "$date" and for a lone "$", false for "$$date", which is an escaped dictionary key.
bool isTag(const QString &key)
{
    return key.startsWith(QLatin1Char('$')) && !key.startsWith(QStringLiteral("$$"));
}

std::optional<QVariant> doubleFromJson(const QJsonValue &json)
{
    // A whole number such as 3 passes this test as well, so a stored 3.0 comes back as a double
    // even if its text has no fraction.
    if (json.isDouble())
        return QVariant(json.toDouble());
    const QString text = json.toString();
    if (text == QStringLiteral("nan"))
        return QVariant(std::numeric_limits<double>::quiet_NaN());
    if (text == QStringLiteral("inf"))
        return QVariant(std::numeric_limits<double>::infinity());
    if (text == QStringLiteral("-inf"))
        return QVariant(-std::numeric_limits<double>::infinity());
    return std::nullopt;
}

std::optional<QVariant> dateFromJson(const QJsonValue &json)
{
    if (!json.isString())
        return std::nullopt;
    const QString text = json.toString();
    if (text.isEmpty())
        return QVariant(QDateTime());
    // Text without a zone or offset is taken as local time; the conversion below then brings it to
    // UTC like the rest.
    const QDateTime date = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!date.isValid())
        return std::nullopt;
    return QVariant(date.toUTC());
}

std::optional<QVariant> dataFromJson(const QJsonValue &json)
{
    if (!json.isString())
        return std::nullopt;
    // Without the abort flag, Qt skips characters that aren't base64 and would return altered
    // bytes as if they were intact. Empty text is valid and gives an empty array.
    auto decoded = QByteArray::fromBase64Encoding(json.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return QVariant(*decoded);
}

std::optional<QVariant> taggedFromJson(const QString &tag, const QJsonValue &json)
{
    if (tag == doubleTag)
        return doubleFromJson(json);
    if (tag == dateTag)
        return dateFromJson(json);
    if (tag == dataTag)
        return dataFromJson(json);
    // An unknown tag fails and is not read as a plain dictionary, so the loss shows in the damaged
    // flag.
    return std::nullopt;
}

std::optional<QVariant> objectFromJson(const QJsonObject &object)
{
    // {"$date": "..."} is a tagged value, while {"$$date": "..."} is a dictionary whose one key is
    // "$date".
    if (object.size() == 1 && isTag(object.begin().key()))
        return taggedFromJson(object.begin().key(), object.begin().value());
    QVariantMap map;
    for (auto it = object.begin(); it != object.end(); ++it) {
        // The writer puts a tag only in an object of its own, so a bare "$" key beside others
        // means the object can't be trusted to be a dictionary.
        if (isTag(it.key()))
            return std::nullopt;
        std::optional<QVariant> element = fromJson(it.value());
        if (!element)
            return std::nullopt;
        const bool escaped = it.key().startsWith(QLatin1Char('$'));
        map.insert(escaped ? it.key().mid(1) : it.key(), *element);
    }
    return QVariant(map);
}

std::optional<QVariant> arrayFromJson(const QJsonArray &array)
{
    QVariantList list;
    list.reserve(array.size());
    for (const QJsonValue &json : array) {
        std::optional<QVariant> element = fromJson(json);
        if (!element)
            return std::nullopt;
        list.append(*element);
    }
    return QVariant(list);
}

std::optional<QVariant> fromJson(const QJsonValue &json)
{
    switch (json.type()) {
    case QJsonValue::Bool:
        return QVariant(json.toBool());
    case QJsonValue::Double: {
        // Integers are kept as such by Qt's JSON parser; anything else is a hand-written
        // fraction, read as the double it says.
        const QVariant number = json.toVariant();
        if (number.typeId() == QMetaType::LongLong)
            return number;
        return QVariant(json.toDouble());
    }
    case QJsonValue::String:
        return QVariant(json.toString());
    case QJsonValue::Array:
        return arrayFromJson(json.toArray());
    case QJsonValue::Object:
        return objectFromJson(json.toObject());
    // JSON null lands here: no stored type maps to it, so it counts as damage.
    default:
        return std::nullopt;
    }
}

// Top-level keys are taken as they stand, with no tag check or unescaping, because encode() writes
// them unescaped. The two must change together.
Decoded decodeObject(const QJsonObject &object)
{
    Decoded result;
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (std::optional<QVariant> value = fromJson(it.value()))
            result.values.insert(it.key(), *value);
        else
            result.damaged = true;
    }
    return result;
}

// encode() starts each top-level entry on a line indented by exactly four spaces and
// opening a quote; nested content is indented deeper and strings never hold a raw line
// break. So the lines between two such starts are one entry, decodable on its own.
QList<QByteArray> entryChunks(const QByteArray &bytes)
{
    QList<QByteArray> chunks;
    for (const QByteArray &line : bytes.split('\n')) {
        // The second condition gives text before the first entry, normally the opening brace, a
        // chunk of its own.
        if (line.startsWith("    \"") || chunks.isEmpty())
            chunks.append(QByteArray());
        chunks.last() += line + '\n';
    }
    return chunks;
}

Decoded salvage(const QByteArray &bytes)
{
    Decoded result;
    result.damaged = true;
    for (QByteArray chunk : entryChunks(bytes)) {
        chunk = chunk.trimmed();
        // Only a brace in the first column matches. The brace closing a nested object is indented,
        // so it stays with its entry even when the file was cut off right after it.
        if (chunk.endsWith("\n}"))
            chunk.chop(1); // the closing brace of the whole object, alone on its line
        chunk = chunk.trimmed();
        if (chunk.endsWith(','))
            chunk.chop(1);
        // A chunk `"b": 2,` has lost its comma by now and parses as {"b": 2}. The chunk with the
        // opening brace becomes "{{}", fails to parse and is skipped.
        const QJsonDocument entry = QJsonDocument::fromJson('{' + chunk + '}');
        // If a key turns up in two chunks, the later one wins.
        if (entry.isObject())
            result.values.insert(decodeObject(entry.object()).values);
    }
    return result;
}

} // namespace

std::optional<QVariant> canonical(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return value;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::SChar:
    case QMetaType::Char:
        return QVariant(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::UChar:
    case QMetaType::ULongLong:
        return canonicalUnsigned(value.toULongLong());
    case QMetaType::Float:
        return QVariant(value.toDouble());
    case QMetaType::QDateTime:
        return QVariant(value.toDateTime().toUTC());
    case QMetaType::QStringList:
    case QMetaType::QVariantList:
        return canonicalList(value.toList());
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash:
        return canonicalMap(value.toMap());
    case QMetaType::QJsonValue:
        // A JSON null converts to a type not listed here and is refused, along with any list or
        // map that holds it.
        return canonical(value.toJsonValue().toVariant());
    case QMetaType::QJsonObject:
        return canonicalMap(value.toJsonObject().toVariantMap());
    case QMetaType::QJsonArray:
        return canonicalList(value.toJsonArray().toVariantList());
    default:
        return std::nullopt;
    }
}

bool identical(const QVariant &a, const QVariant &b)
{
    // The integer 3 is written as a bare number and 3.0 as a tagged object, so they differ; two
    // NaNs both become the text "nan" and match. Both arguments must be canonical, as toJson()
    // requires.
    return toJson(a) == toJson(b);
}

QByteArray encode(const QVariantMap &values)
{
    QJsonObject object;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        object.insert(it.key(), toJson(it.value()));
    // The indented form is what salvage() depends on: in compact form the whole file would be one
    // chunk, and a single error would lose all of it.
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

Decoded decode(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // Empty input and valid JSON that isn't an object, such as a list, also go this way and come
    // back marked damaged.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return salvage(bytes);
    return decodeObject(document.object());
}

} // namespace DefaultsCoding
