#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <QString>

#include <optional>

// A named person carried over from another project: the name and the identity embeddings
// of a few of its best faces, each in the faces file's Base64 form.
// JSON: {"fingerprints": [...], "name": "..."}.
struct KnownPerson
{
    QString name;
    QStringList fingerprints;

    // The fingerprints that decode to 128 numbers, in order; the others are left out.
    QList<QList<float>> embeddings() const;

    QJsonObject toJson() const;
    static std::optional<KnownPerson> fromJson(const QJsonValue &value);
    static QJsonArray toJson(const QList<KnownPerson> &people);
    // None unless every element is a known person.
    static std::optional<QList<KnownPerson>> listFromJson(const QJsonValue &value);

    friend bool operator==(const KnownPerson &, const KnownPerson &) = default;
};
