/*
 * Loads, changes and saves the user's corrections to a project's people as one JSON file.
 * decoded() is the single test of a whole file: load() falls back to empty edits when it fails,
 * and save() uses it to decide whether the file on disk is set aside before being replaced. The
 * three change methods alter only the object in memory, so a change lasts only if save() follows.
 * They record face keys, which lets the edits be applied again to a later grouping.
 */
#include "KorveloCore/Analysis/PeopleEdits.h"

#include "Platform/Files/AtomicFile.h"
#include "Platform/Files/DamagedFile.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QString filePath(const QString &projectFolder)
{
    return QDir(projectFolder).filePath(PeopleEdits::fileName);
}

std::optional<QMap<QString, QString>> textMap(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    QMap<QString, QString> map;
    const QJsonObject object = value.toObject();
    for (auto entry = object.begin(); entry != object.end(); ++entry) {
        if (!entry.value().isString())
            return std::nullopt;
        map.insert(entry.key(), entry.value().toString());
    }
    return map;
}

// The inner lists may have any length; grouping joins all the keys it finds in a list, not just
// the first two.
std::optional<QList<QStringList>> textLists(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    QList<QStringList> lists;
    for (const QJsonValue &element : value.toArray()) {
        if (!element.isArray())
            return std::nullopt;
        QStringList list;
        for (const QJsonValue &text : element.toArray()) {
            if (!text.isString())
                return std::nullopt;
            list << text.toString();
        }
        lists << list;
    }
    return lists;
}

std::optional<PeopleEdits> decoded(const QByteArray &bytes)
{
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    const QJsonObject object = document.object();
    const auto names = textMap(object.value(QLatin1String("names")));
    const auto notThis = textMap(object.value(QLatin1String("notThis")));
    const auto merges = textLists(object.value(QLatin1String("merges")));
    if (!document.isObject() || !names || !notThis || !merges)
        return std::nullopt;
    PeopleEdits edits{*names, *merges, *notThis, std::nullopt};
    const QJsonValue known = object.value(QLatin1String("known"));
    // A missing "known" key is valid and leaves no list, but one that is present with the wrong
    // shape rejects the whole file.
    if (!known.isUndefined()) {
        edits.known = KnownPerson::listFromJson(known);
        if (!edits.known)
            return std::nullopt;
    }
    return edits;
}

QJsonObject textObject(const QMap<QString, QString> &map)
{
    QJsonObject object;
    for (auto entry = map.begin(); entry != map.end(); ++entry)
        object.insert(entry.key(), entry.value());
    return object;
}

void removeNames(QMap<QString, QString> &names, const PeopleGrouper::Person &person)
{
    for (const PeopleGrouper::FaceRef &face : person.faces)
        names.remove(face.key());
}

} // namespace

PeopleEdits PeopleEdits::load(const QString &projectFolder)
{
    QFile file(filePath(projectFolder));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return decoded(file.readAll()).value_or(PeopleEdits{});
}

void PeopleEdits::save(const QString &projectFolder) const
{
    QJsonArray mergeArray;
    for (const QStringList &merge : merges)
        mergeArray.append(QJsonArray::fromStringList(merge));
    QJsonObject object{{QStringLiteral("names"), textObject(names)},
                       {QStringLiteral("merges"), mergeArray},
                       {QStringLiteral("notThis"), textObject(notThis)}};
    // No list and an empty list stay distinct: the first omits the key, the second writes an empty
    // array that reads back as an empty list.
    if (known)
        object.insert(QStringLiteral("known"), KnownPerson::toJson(*known));

    const QString path = filePath(projectFolder);
    try {
        QFile existing(path);
        // Setting the file aside has to come before the write, which would otherwise replace the
        // contents that could not be decoded.
        if (existing.open(QIODevice::ReadOnly) && !decoded(existing.readAll()))
            DamagedFile::setAside(path, path);
        AtomicFile::write(path, QJsonDocument(object).toJson(QJsonDocument::Indented));
    } catch (const AtomicFile::Failure &) {
        // The file that was there stays; the user's next change tries again.
    }
}

void PeopleEdits::name(const PeopleGrouper::Person &person, const QString &name)
{
    // Grouping takes the name of the first named face in the person's list, so an old name left on
    // another face could win over the new one.
    removeNames(names, person);
    const QString trimmed = name.trimmed();
    const auto best = person.best();
    if (!trimmed.isEmpty() && best)
        names.insert(best->key(), trimmed);
}

void PeopleEdits::merge(const PeopleGrouper::Person &merged, const PeopleGrouper::Person &into)
{
    // A person merged with itself would add a pair that joins nothing.
    if (merged.id == into.id)
        return;
    merges << QStringList{into.id, merged.id};
    const auto best = into.best();
    // Storing the name under a face key makes it last, even when the merged person got it by
    // resembling a known person and had no entry in names.
    if (!into.name && merged.name && best)
        names.insert(best->key(), *merged.name);
}

// Records each face on the given photos against an anchor, a face by which grouping later finds
// the person to remove it from. The anchor is the first face that stays: with faces a#0, b#0 and
// c#0 and photo a chosen, the entry is a#0 → b#0. Taking the same face out again replaces its
// earlier entry.
void PeopleEdits::takeOut(const PeopleGrouper::Person &person, const QSet<QString> &photos)
{
    QString anchor = person.id;
    for (const PeopleGrouper::FaceRef &face : person.faces)
        if (!photos.contains(face.path)) {
            anchor = face.key();
            break;
        }
    for (const PeopleGrouper::FaceRef &face : person.faces)
        if (photos.contains(face.path))
            notThis.insert(face.key(), anchor);
}
