#pragma once

#include "KorveloCore/Analysis/FrameAnalysis.h"

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>

// Measures single frames for the culling aids: the faces with their quality, eye openness
// and sharpness, the frame's print, clipping, brightness and centre sharpness. No state:
// any thread, several frames at once.
namespace FrameAnalyzer {

// Longest side of the picture an analysis works on.
inline constexpr int analysisPixels = 2048;

// The eye outlines a face detector fitted, in fractions of the face's box; a missing eye
// is none.
struct EyeOutlines
{
    std::optional<QList<QPointF>> leftEye;
    std::optional<QList<QPointF>> rightEye;
};

// One face a detector found in the picture.
struct FoundFace
{
    // Fractions of the picture, origin at the bottom left, y up.
    QRectF box;
    // Its capture quality, when the detector measures one.
    std::optional<float> quality;
    // None when no landmarks were fitted.
    std::optional<EyeOutlines> eyes;
};

// The faces of an upright picture, best first.
using FaceFinding = std::function<QList<FoundFace>(const QImage &picture)>;

// The faces FaceDetector finds, with the eye outlines of their landmark fit; no capture
// quality is measured here.
QList<FoundFace> detectedFaces(const QImage &picture);

// The record of a photo file at `captureDate` (which is not read from the file), its
// faces found by `findFaces` (detectedFaces without one); none when no picture can be
// made of it.
std::optional<FrameAnalysis> analyze(const QString &photo, const QDateTime &captureDate, const FaceFinding &findFaces = detectedFaces);

// The record of a picture already loaded, with the faces found in it.
FrameAnalysis measure(const QImage &picture, const QDateTime &captureDate, const QList<FoundFace> &faces);

// The mean height-to-width ratio of the eye outlines that have at least 4 points and a
// width; none when neither has.
std::optional<float> eyeOpenness(const std::optional<EyeOutlines> &eyes);

// The distance of two stored prints (FeaturePrint), or none when either is absent or is
// no print of the current format. Never fails.
std::optional<float> distance(const std::optional<QByteArray> &first, const std::optional<QByteArray> &second);

} // namespace FrameAnalyzer
