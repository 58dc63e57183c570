#pragma once

#include "Platform/Errors/Error.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QRectF>

#include <optional>

// The measurement of one frame for culling: when it was taken, its print, its faces with
// their quality, eye openness and sharpness, and how clipped, bright and sharp the frame
// is. A plain value, made whole by FrameAnalyzer; the program keeps no file of them, and a
// caller that does uses the JSON form here.
struct FrameAnalysis
{
    struct Face
    {
        // Fractions of the picture's width and height, origin at the bottom left, y up.
        QRectF box;
        // The face's capture quality; 0 when none was measured.
        float quality = 0;
        // Mean height-to-width ratio of the eye outlines; none when neither could be measured.
        std::optional<float> eyeOpenness;
        // Grayscale::sharpness over the box.
        double sharpness = 0;

        // The box's share of the picture's area.
        double area() const { return box.width() * box.height(); }

        QJsonObject toJson() const;
        friend bool operator==(const Face &, const Face &) = default;
    };

    // What a record that cannot be read fails with: the member at fault.
    class DecodeError : public Korvelo::Error
    {
    public:
        using Korvelo::Error::Error;
    };

    // The time the caller gave; the analysis never reads it from the file.
    QDateTime captureDate;
    // The frame's print (FeaturePrint's bytes), none when none was made.
    std::optional<QByteArray> featurePrint;
    QList<Face> faces;
    // No aesthetics model here: 0 and false, the values of a missing observation.
    float aesthetics = 0;
    bool isUtility = false;
    // Shares of a 512-pixel grey copy at 250 or more, and at 5 or less; its mean over 255.
    double highlightsClipped = 0;
    double shadowsClipped = 0;
    double meanLuma = 0;
    // Grayscale::sharpness over the middle half of the width and of the height.
    double frameSharpness = 0;

    // The faces that matter for judging the frame: those of at least 0.004 of the
    // picture, largest first (equal areas in their found order), at most six.
    QList<Face> mainFaces() const;

    // "captureDate" is seconds since 2001 like every date the program writes, and
    // "featurePrint" Base64; both optional members are left out when absent.
    QJsonObject toJson() const;
    // Throws DecodeError when a required member is missing, null or of the wrong kind,
    // or a face fails to read.
    static FrameAnalysis fromJson(const QJsonObject &object);

    friend bool operator==(const FrameAnalysis &, const FrameAnalysis &) = default;
};
