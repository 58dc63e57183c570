#pragma once

#include "KorveloCore/Analysis/PhotoFaces.h"
#include "KorveloCore/Analysis/StoredFace.h"

#include <QList>
#include <QMap>
#include <QString>

// Projects whose faces are known before any scan: real photo files, and a faces file that
// already describes each of them (size and time current, words read) with good frontal
// faces whose embeddings are fixed, so tests of grouping, naming and recognising know
// their people whatever the embedding network makes of real photos.
namespace PeopleFaces {

// A frontal, sharp face whose unit embedding points along `axis` (0 to 126): faces of one
// axis are one person, faces of two axes never.
StoredFace face(int axis);

// Writes a small JPEG at each relative path of `photos` under `projectFolder` and a faces
// file record for each, holding one face per axis listed. Returns the records.
QList<PhotoFaces> write(const QString &projectFolder, const QMap<QString, QList<int>> &photos);

// Writes the faces file record of each photo already at a relative path of `photos` under
// `projectFolder`, as write() does for the photos it makes. Returns the records.
QList<PhotoFaces> describe(const QString &projectFolder, const QMap<QString, QList<int>> &photos);

// Portraits of `people` people, `photosEach` of each ("Portraits/p<person>-<photo>.jpg"),
// one face each, for write().
QMap<QString, QList<int>> portraits(int people, int photosEach);

} // namespace PeopleFaces
