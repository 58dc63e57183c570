#pragma once

#include <QJsonObject>
#include <QString>

#include <array>
#include <optional>

// One line of text read in a photo, as searches match it and a project's faces file keeps
// it. JSON: {"t": the line, "c": confidence, "b": [x, y, width, height]}, all required.
struct StoredText
{
    // The line exactly as recognised, spaces around it included.
    QString t;
    // The recogniser's confidence from 0 to 1, rounded to two decimals.
    float c = 0;
    // The line's box in fractions of the picture: left, top (measured down from the top),
    // width and height, each rounded to three decimals.
    std::array<float, 4> b{};

    StoredText() = default;
    // Rounds the confidence and box as stored.
    StoredText(QString text, float confidence, std::array<float, 4> box);

    QJsonObject toJson() const;
    // None when a key is missing or of the wrong type.
    static std::optional<StoredText> fromJson(const QJsonObject &object);

    friend bool operator==(const StoredText &, const StoredText &) = default;
};
