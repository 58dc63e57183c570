/*
 * Converts a metadata template to JSON and back, and keeps it as compact JSON bytes in the
 * standard settings. Decoding is all or nothing: the helpers check the type of each part, and
 * fromJson() gives up on the whole template at the first part that fails. stored() turns such a
 * failure into an empty template, so its callers can't tell a damaged entry from a missing one.
 * store() followed by stored() with the same key is the round trip that the key functions serve.
 */
#include "KorveloCore/Metadata/Templates/MetadataTemplate.h"

#include "Platform/Settings/Defaults.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

// These keys name entries in users' settings; with a changed text, templates stored earlier are no
// longer found.
const QString MetadataTemplate::key = QStringLiteral("metadataTemplate");
const QString MetadataTemplate::ingestLocalKey = QStringLiteral("ingestLocalTemplate");

namespace {

// Part of the stored format. After a change to one of the first four, older templates fail to
// decode; after a change to one of the last three they still decode, but lose that mark.
const QString valuesKey = QStringLiteral("values");
const QString applyKey = QStringLiteral("apply");
const QString appendKey = QStringLiteral("append");
const QString captionModeKey = QStringLiteral("captionMode");
const QString ratingKey = QStringLiteral("rating");
const QString colorClassKey = QStringLiteral("colorClass");
const QString taggedKey = QStringLiteral("tagged");

QJsonArray sortedArray(const QSet<QString> &set)
{
    // A QSet has no stable iteration order; sorting makes equal sets give the same JSON.
    QStringList list(set.cbegin(), set.cend());
    list.sort();
    return QJsonArray::fromStringList(list);
}

// One element that isn't a string rejects the whole set, and so the template. A missing key
// arrives as an undefined value, which is no array and fails here too; an empty array is a valid
// empty set.
std::optional<QSet<QString>> stringSet(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    QSet<QString> set;
    for (const QJsonValue &element : value.toArray()) {
        if (!element.isString())
            return std::nullopt;
        set.insert(element.toString());
    }
    return set;
}

std::optional<QMap<QString, QString>> stringMap(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    QMap<QString, QString> map;
    const QJsonObject object = value.toObject();
    for (auto entry = object.constBegin(); entry != object.constEnd(); ++entry) {
        if (!entry->isString())
            return std::nullopt;
        map.insert(entry.key(), entry->toString());
    }
    return map;
}

// An optional key: absent or null gives none; a value of another type fails the whole
// template, as a decoder does.
enum class Presence { absent, present, wrongType };

Presence integer(const QJsonObject &object, const QString &name, std::optional<qint64> &into)
{
    const QJsonValue value = object.value(name);
    if (value.isUndefined() || value.isNull())
        return Presence::absent;
    const double number = value.toDouble(std::nan(""));
    // JSON numbers are doubles, so 3.0 passes as 3 while 3.5 is a wrong type. The bound lies just
    // below 2^53, up to which a double holds every whole number exactly, so the cast loses
    // nothing.
    if (!value.isDouble() || number != std::trunc(number) || std::abs(number) > 9.0e15)
        return Presence::wrongType;
    into = qint64(number);
    return Presence::present;
}

Presence boolean(const QJsonObject &object, const QString &name, std::optional<bool> &into)
{
    const QJsonValue value = object.value(name);
    if (value.isUndefined() || value.isNull())
        return Presence::absent;
    // Strict: a 0 or 1 is not taken for a boolean.
    if (!value.isBool())
        return Presence::wrongType;
    into = value.toBool();
    return Presence::present;
}

} // namespace

// These texts are written to the settings and compared on reading, so they must not be translated
// or reworded.
QString MetadataTemplate::toString(CaptionMode mode)
{
    switch (mode) {
    case CaptionMode::replace:
        return QStringLiteral("Replace");
    case CaptionMode::prefix:
        return QStringLiteral("Prefix");
    case CaptionMode::append:
        return QStringLiteral("Append");
    }
    return QString();
}

std::optional<MetadataTemplate::CaptionMode> MetadataTemplate::captionModeFromString(const QString &text)
{
    // Goes through toString() so that both directions agree. A new mode has to be added to this
    // list as well as to the switch, or it would be stored but not read back.
    for (const CaptionMode mode : {CaptionMode::replace, CaptionMode::prefix, CaptionMode::append}) {
        if (toString(mode) == text)
            return mode;
    }
    return std::nullopt;
}

bool MetadataTemplate::isEmpty() const
{
    // The marks are tested for presence, not value: a rating of 0 or a tag of false is still
    // something to set. The append set and the caption mode don't count, since they only say how
    // applied values are written.
    return apply.isEmpty() && !rating && !colorClass && !tagged;
}

QJsonObject MetadataTemplate::toJson() const
{
    QJsonObject values;
    // Writes the values of fields outside the apply set too, so unticked text survives a round
    // trip.
    for (auto entry = this->values.cbegin(); entry != this->values.cend(); ++entry)
        values.insert(entry.key(), entry.value());
    QJsonObject object{
        {valuesKey, values},
        {applyKey, sortedArray(apply)},
        {appendKey, sortedArray(append)},
        {captionModeKey, toString(captionMode)},
    };
    // An unset mark is left out and read back as none, which keeps it apart from a stored 0 or
    // false.
    if (rating)
        object.insert(ratingKey, double(*rating));
    if (colorClass)
        object.insert(colorClassKey, double(*colorClass));
    if (tagged)
        object.insert(taggedKey, *tagged);
    return object;
}

std::optional<MetadataTemplate> MetadataTemplate::fromJson(const QJsonObject &object)
{
    const std::optional<QMap<QString, QString>> values = stringMap(object.value(valuesKey));
    const std::optional<QSet<QString>> apply = stringSet(object.value(applyKey));
    const std::optional<QSet<QString>> append = stringSet(object.value(appendKey));
    const QJsonValue mode = object.value(captionModeKey);
    const std::optional<CaptionMode> captionMode = mode.isString() ? captionModeFromString(mode.toString()) : std::nullopt;
    // All four parts are required, but each may be empty; an unknown caption mode fails like a
    // missing one.
    if (!values || !apply || !append || !captionMode)
        return std::nullopt;
    MetadataTemplate made;
    made.values = *values;
    made.apply = *apply;
    made.append = *append;
    made.captionMode = *captionMode;
    // Absent and present both pass, as absence leaves the member unset; a wrong type discards what
    // was filled in so far.
    if (integer(object, ratingKey, made.rating) == Presence::wrongType
        || integer(object, colorClassKey, made.colorClass) == Presence::wrongType
        || boolean(object, taggedKey, made.tagged) == Presence::wrongType)
        return std::nullopt;
    return made;
}

QString MetadataTemplate::projectKey(const QString &folder)
{
    // Cleaning the path gives one folder one key: "/jobs/a/" and "/jobs//a" both become "/jobs/a".
    // It works on the text alone, so a symbolic link and its target keep separate keys.
    return QStringLiteral("projectTemplate:") + QDir::cleanPath(folder);
}

QString MetadataTemplate::projectApplyKey(const QString &folder)
{
    return QStringLiteral("projectApplyTemplate:") + QDir::cleanPath(folder);
}

MetadataTemplate MetadataTemplate::stored(const QString &key)
{
    const std::optional<QByteArray> data = Defaults::standard().dataValue(key);
    if (!data)
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(*data);
    // Bytes that aren't valid JSON give a null document, which is no object either and ends here.
    if (!document.isObject())
        return {};
    return fromJson(document.object()).value_or(MetadataTemplate());
}

void MetadataTemplate::store(const MetadataTemplate &metadataTemplate, const QString &key)
{
    // An empty template is written like any other; the entry is not removed.
    Defaults::standard().setValue(key, QJsonDocument(metadataTemplate.toJson()).toJson(QJsonDocument::Compact));
}
