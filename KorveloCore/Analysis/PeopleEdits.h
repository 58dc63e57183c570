#pragma once

#include "KorveloCore/Analysis/KnownPerson.h"
#include "KorveloCore/Analysis/PeopleGrouper.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// What the user said about a project's people, kept in ".korvelo-people.json" in the
// project folder so it survives every regrouping: names given to faces, people merged,
// faces taken out of a person, and named people imported from other projects. Faces are
// named by their key ("path#index"), people by their id (one of their face keys).
//
// Each change is a read-modify-write of the whole file by the main thread; saves replace
// the file atomically so the people scan, reading on its own queue, sees a whole file.
struct PeopleEdits
{
    static inline const QString fileName = QStringLiteral(".korvelo-people.json");

    QMap<QString, QString> names; // face key → name
    QList<QStringList> merges; // [merged into, merged]
    QMap<QString, QString> notThis; // face key → key of a face of the person it left
    std::optional<QList<KnownPerson>> known;

    // The project's edits; empty ones when the file is missing or doesn't decode whole.
    static PeopleEdits load(const QString &projectFolder);
    // Writes the file pretty-printed with sorted keys. A file that doesn't decode is first
    // set aside ("<name>.damaged-<UTC time>") so the names and merges it may hold can be
    // recovered. Reports no error; a failed write leaves the old file.
    void save(const QString &projectFolder) const;

    // Names the person (the name trimmed; an empty one clears every name of its faces).
    void name(const PeopleGrouper::Person &person, const QString &name);
    // Merges `merged` into `into`, which takes the merged person's name when it has none.
    void merge(const PeopleGrouper::Person &merged, const PeopleGrouper::Person &into);
    // Takes the person's faces on these photos out of it.
    void takeOut(const PeopleGrouper::Person &person, const QSet<QString> &photos);

    friend bool operator==(const PeopleEdits &, const PeopleEdits &) = default;
};
