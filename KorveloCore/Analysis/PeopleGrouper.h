#pragma once

#include "KorveloCore/Analysis/PhotoFaces.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

struct KnownPerson;
struct PeopleEdits;

// The people of a project, grouped from the faces of its faces file and the user's edits.
// Good frontal faces (seeds) are linked to their ten nearest neighbours and clustered by
// label propagation; clusters whose centres are very close are merged; very good turned
// faces then join the cluster they clearly resemble best. The user's merges, faces taken
// out, names and known people are applied last. Every draw comes from a seeded generator
// and every map is walked in key order, so the same faces and edits give the same people
// on every run and machine. Pure functions: any thread.
namespace PeopleGrouper {

// One stored face of a photo.
struct FaceRef
{
    QString path; // the photo's path relative to the project folder
    int index = 0; // the face's place in that photo's list of faces
    QList<float> box;
    float showScore = 0;
    float size = 0;

    // "path#index": how the people edits name a face.
    QString key() const;
    friend bool operator==(const FaceRef &, const FaceRef &) = default;
};

// One person: the faces grouped as the same face, named by the user or not.
struct Person
{
    QString id; // the key of one of its faces
    QList<FaceRef> faces;
    std::optional<QString> name;

    // The relative paths of the photos its faces are on, each once.
    QSet<QString> photos() const;
    // The face with the highest show score among those on `among` (all faces without a
    // set); the earliest on a tie; none when no face qualifies.
    std::optional<FaceRef> best(const std::optional<QSet<QString>> &among = std::nullopt) const;
};

// Length of the embeddings compared.
inline constexpr int embeddingWidth = 128;

// The people of the project's photo records (any order), most photos first, then by id.
QList<Person> group(const QList<PhotoFaces> &photos, const PeopleEdits &edits);

// One flat row of embeddingWidth numbers per embedding: its first numbers divided by its
// whole length (at least 0.000001), padded with zeros.
QList<float> normalised(const QList<QList<float>> &embeddings);

// Clusters of seed indices, those of three faces or more merged while two centres have a
// similarity of 0.8 or more, the closest pair first; `rows` are the normalised seed rows.
QList<QList<int>> mergeAlike(QList<QList<int>> clusters, const QList<float> &rows);

// Names unnamed people on two photos or more after the known person whose mean embedding
// is clearly closest, unless another person already carries that name.
void nameKnown(QList<Person> &people, const QList<KnownPerson> &known, const QHash<QString, QList<float>> &embeddings);

} // namespace PeopleGrouper
