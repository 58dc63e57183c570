/*
 * Builds the file that carries named people from one project to the next, writes and reads it, and
 * folds an imported list into the known people. make() pools embeddings by name from the photo
 * records, ranks them and keeps the first few, copying the encoded text without decoding it.
 * merged() works on plain lists and is independent of the file format.
 */
#include "KorveloCore/Analysis/PeopleExport.h"

#include <QCollator>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>

#include <algorithm>

namespace {

struct Fingerprint
{
    float showScore = 0;
    QString text;
};

} // namespace

PeopleExport PeopleExport::make(const QList<PeopleGrouper::Person> &persons, const QHash<QString, PhotoFaces> &photos,
                                int each)
{
    // The map's key order gives the order of the people in the file. Keys are case-sensitive, so
    // "Ann" and "ann" stay two entries here, although merged() treats them as one name.
    QMap<QString, QList<Fingerprint>> byName;
    for (const PeopleGrouper::Person &person : persons) {
        const QString name = person.name.value_or(QString()).trimmed();
        if (name.isEmpty())
            continue;
        for (const PeopleGrouper::FaceRef &face : person.faces) {
            const auto record = photos.constFind(face.path);
            // A face's index counts only within its photo's record, so it is checked against the
            // record passed in. A name gets its map entry only after this check, which is how
            // people without an embedding drop out.
            if (record == photos.cend() || face.index < 0 || face.index >= record->faces.size()
                || !record->faces[face.index].e)
                continue;
            byName[name] << Fingerprint{face.showScore, *record->faces[face.index].e};
        }
    }
    PeopleExport file;
    for (auto entry = byName.begin(); entry != byName.end(); ++entry) {
        QList<Fingerprint> &prints = entry.value();
        std::stable_sort(prints.begin(), prints.end(),
                         [](const Fingerprint &a, const Fingerprint &b) { return a.showScore > b.showScore; });
        KnownPerson known{entry.key(), {}};
        // first() must not be asked for more than the list holds: with each at 5 and 3 prints, all
        // 3 are taken. A negative each is not allowed.
        for (const Fingerprint &print : prints.first(std::min<qsizetype>(each, prints.size())))
            known.fingerprints << print.text;
        file.people << known;
    }
    return file;
}

QList<KnownPerson> PeopleExport::merged(const std::optional<QList<KnownPerson>> &known,
                                        const QList<KnownPerson> &imported)
{
    QList<KnownPerson> people;
    // Only known people are filtered: known Ann and Bob with an imported "ann" give "ann" and Bob,
    // while two imported people of one name both stay.
    for (const KnownPerson &person : known.value_or(QList<KnownPerson>()))
        if (std::none_of(imported.begin(), imported.end(), [&person](const KnownPerson &other) {
                return other.name.compare(person.name, Qt::CaseInsensitive) == 0;
            }))
            people << person;
    people << imported;
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(people.begin(), people.end(), [&collator](const KnownPerson &a, const KnownPerson &b) {
        return collator.compare(a.name, b.name) < 0;
    });
    return people;
}

QByteArray PeopleExport::toJson() const
{
    const QJsonObject object{{QStringLiteral("app"), app},
                             {QStringLiteral("version"), version},
                             {QStringLiteral("people"), KnownPerson::toJson(people)}};
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

std::optional<PeopleExport> PeopleExport::fromJson(const QByteArray &bytes)
{
    // Bytes that do not parse give an empty object, so the lookups find nothing and the type check
    // below fails.
    const QJsonObject object = QJsonDocument::fromJson(bytes).object();
    const QJsonValue app = object.value(QLatin1String("app"));
    const QJsonValue version = object.value(QLatin1String("version"));
    const auto people = KnownPerson::listFromJson(object.value(QLatin1String("people")));
    if (!app.isString() || !version.isDouble() || !people)
        return std::nullopt;
    // Only the types were checked; app and version are returned as read, except that a version
    // with a fraction becomes 0.
    return PeopleExport{app.toString(), version.toInt(), *people};
}
