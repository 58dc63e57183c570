#pragma once

#include "KorveloCore/Analysis/FaceDetector.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// One face as a project's faces file keeps it. The short keys keep a file of thousands of
// photos small: {"b": box, "p": landmarks, "s": score, "l": luma, "c": contrast,
// "k": sharpness, "e": embedding (optional)}.
struct StoredFace
{
    // Left, top, width and height in fractions of the analysed picture, origin top left.
    QList<float> b;
    // The five landmark points flattened, x then y, fractions as for the box.
    QList<float> p;
    float s = 0;
    float l = 0;
    float c = 0;
    float k = 0;
    // The identity embedding: Base64 of 128 little-endian half floats; absent without one.
    std::optional<QString> e;

    StoredFace() = default;
    StoredFace(const FaceDetector::Face &face, const std::optional<QList<float>> &embedding);

    // The 128 numbers of `e`; none when it is absent, not strict Base64 or not 256 bytes.
    std::optional<QList<float>> embedding() const;

    // The Base64 form of an embedding, each value rounded to the nearest half float.
    static QString encodeEmbedding(const QList<float> &values);
    // The numbers of an embedding's Base64 form; none unless it is exactly 128 values.
    static std::optional<QList<float>> decodeEmbedding(const QString &text);

    QJsonObject toJson() const;
    // None when a required key is missing or of the wrong type.
    static std::optional<StoredFace> fromJson(const QJsonObject &object);
    // Whether every number is finite, so the JSON holds what was stored.
    bool isFinite() const;

    friend bool operator==(const StoredFace &, const StoredFace &) = default;
};
