#pragma once

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// The people found among a project's faces, as the people scanner hands them out. Only the
// values are here: what the sheet's person commands read of a person and its faces.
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
};

} // namespace PeopleGrouper
