#pragma once

#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>

// Finds faces in one decoded picture with the BlazeFace detector (the 256-pixel model for
// faces far from the camera) run by OpenCV's network module. The picture, whatever its
// shape and up to 2048 pixels on its longer side, is searched whole at three scales and
// closer where the finest finds what may be small faces, so faces from a group photo's
// back row (down to 24 pixels wide) to a portrait's close-up are found.
//
// The model is loaded once per process on first use: the file "KV_YUNET" names, else
// "Models/BlazeFace256.onnx" beside the running program or in one of its five nearest
// parent folders. A missing or damaged model leaves the detector unavailable for the
// process. Any thread, several at once: each call runs a network of its own thread.
namespace FaceDetector {

struct Face
{
    // Fractions of the picture's width and height, origin top left, y down; not clamped.
    QRectF box;
    // The five points of the face's landmark fit (FaceLandmarks::fivePoints) as fractions
    // of the picture, origin top left; empty without the landmark model.
    QList<QPointF> points;
    // Detection score, 0 to 1.
    float score = 0;
    // Mean luma (0 to 255) of the sampled face pixels, its spread, and the mean absolute
    // difference to the left and upper neighbours.
    float lum = 0;
    float contrast = 0;
    float sharpness = 0;
    // Where the network itself puts the eye with the smaller x, the other eye, the nose tip
    // and the mouth's centre, as fractions of the picture, origin top left.
    QList<QPointF> detectorPoints;
    // How well the landmark fit agrees with the network's points (landmarkConfidence);
    // none without a fit.
    std::optional<double> landmarkConfidence;
};

// The score below which the network's findings on labelled group photos were mostly no
// faces: the minimum score callers ask for.
inline constexpr float minimumScore = 0.75F;
// Longest side of the pictures callers hand in.
inline constexpr int previewPixels = 2048;
// Faces narrower than this many pixels are not returned.
inline constexpr double smallestFace = 24;
// Boxes overlapping a better one by more than this share are the same face.
inline constexpr double overlapLimit = 0.3;

bool available();

// The faces of the picture with a score of at least `minScore`, best first, each box the
// score-weighted mean of the network's overlapping looks at the face; empty when the model
// is missing or the picture is empty. Never fails.
QList<Face> find(const QImage &picture, float minScore);

// The luma, contrast and sharpness of a box (picture pixels) on the picture, sampled on
// a grid of about 40 columns one pixel inside the picture's edge; zeros when the box
// lies outside.
struct Quality
{
    float lum = 0;
    float contrast = 0;
    float sharpness = 0;
    friend bool operator==(const Quality &, const Quality &) = default;
};
Quality quality(const QImage &picture, const QRectF &box);

// How far a landmark fit can be trusted, 0 to 1: 1 where the fit's five points (the eye
// with the smaller x, the other eye, the nose tip, the two mouth corners) lie on the
// network's four (the eyes in the same order, the nose tip, the mouth's centre), less the
// further they lie apart for a face `faceWidth` wide; all in the same units. 0 unless
// there are five and four points.
double landmarkConfidence(const QList<QPointF> &fitted, const QList<QPointF> &detected, double faceWidth);

// Greedy suppression over candidates sorted best first: the indices kept.
QList<int> suppress(const QList<QRectF> &boxes);

} // namespace FaceDetector
