/*
 * Turns known people into JSON and back, and decodes their fingerprints on demand. Reading is
 * strict about JSON types but does not test whether a fingerprint decodes: a bad one stays in the
 * list, is written out again by toJson() and is dropped only from the result of embeddings().
 */
#include "KorveloCore/Analysis/KnownPerson.h"

#include "KorveloCore/Analysis/StoredFace.h"

#include <QJsonArray>

// The result can be shorter than fingerprints, so a position in one must not be used as an index
// into the other.
QList<QList<float>> KnownPerson::embeddings() const
{
    QList<QList<float>> decoded;
    for (const QString &fingerprint : fingerprints)
        if (auto values = StoredFace::decodeEmbedding(fingerprint))
            decoded << std::move(*values);
    return decoded;
}

QJsonObject KnownPerson::toJson() const
{
    return {{QStringLiteral("name"), name}, {QStringLiteral("fingerprints"), QJsonArray::fromStringList(fingerprints)}};
}

std::optional<KnownPerson> KnownPerson::fromJson(const QJsonValue &value)
{
    const QJsonValue name = value.toObject().value(QLatin1String("name"));
    const QJsonValue fingerprints = value.toObject().value(QLatin1String("fingerprints"));
    // toObject() gives an empty object for any other kind of value, so the two lookups above can
    // run before this check.
    if (!value.isObject() || !name.isString() || !fingerprints.isArray())
        return std::nullopt;
    KnownPerson person{name.toString(), {}};
    for (const QJsonValue &fingerprint : fingerprints.toArray()) {
        if (!fingerprint.isString())
            return std::nullopt;
        person.fingerprints << fingerprint.toString();
    }
    return person;
}

QJsonArray KnownPerson::toJson(const QList<KnownPerson> &people)
{
    QJsonArray array;
    for (const KnownPerson &person : people)
        array.append(person.toJson());
    return array;
}

std::optional<QList<KnownPerson>> KnownPerson::listFromJson(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    QList<KnownPerson> people;
    for (const QJsonValue &element : value.toArray()) {
        auto person = fromJson(element);
        if (!person)
            return std::nullopt;
        people << std::move(*person);
    }
    return people;
}
