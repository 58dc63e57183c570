#pragma once

#include "KorveloCore/Analysis/StoredFace.h"
#include "KorveloCore/Analysis/StoredText.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// What the faces file keeps of one analysed photo: which file it was (path relative to the
// project, size and date when analysed), the size of the picture the faces were found in,
// the faces best first and, once read, the photo's text.
struct PhotoFaces
{
    QString path;
    qint64 size = 0;
    double modified = 0; // seconds since 1970
    int width = 0;
    int height = 0;
    QList<StoredFace> faces;
    // Absent until the photo's text has been read; empty when it holds none.
    std::optional<QList<StoredText>> text;

    QJsonObject toJson() const;
    // None when a required key is missing or of the wrong type.
    static std::optional<PhotoFaces> fromJson(const QJsonObject &object);
    // Whether every number is finite, so the JSON holds what was stored.
    bool isFinite() const;

    friend bool operator==(const PhotoFaces &, const PhotoFaces &) = default;
};
