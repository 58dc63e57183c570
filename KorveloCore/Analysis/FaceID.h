#pragma once

#include "KorveloCore/Analysis/FaceDetector.h"
#include "KorveloCore/Analysis/IdentifiedFace.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QTransform>

#include <atomic>
#include <optional>

// Knowing faces again: the faces of a picture with their identity embeddings, the
// comparison of embeddings, and the same person's face in another photo (the zoom that
// follows a face, the face strip of a burst). Boxes are fractions of their picture,
// origin at the bottom left; boxes of two photos are compared directly.
//
// The embeddings come from the face-embedding network of the analysis module (LazyModule),
// given each face aligned by its five points. Without the network available() is false,
// every face comes without an embedding and match() finds a face by where it is. Any
// thread.
namespace FaceID {

// A similarity at or above this is the same person on its own...
inline std::atomic<float> threshold = 0.45F;
// ...and at or above this when the boxes also overlap by 0.3 or more. Set on the labelled
// demo photos, where the same face cropped, scaled, lit and turned otherwise came out at
// 0.9 typically and different people's faces at 0 typically, the highest at 0.49; a lower
// second vote matched overlapping strangers.
inline std::atomic<float> secondVote = 0.43F;

// Faces narrower than this many pixels are too small to be told apart: no embedding.
inline constexpr double smallestIdentifiedFace = 40;

// Whether the embedding network is loaded (loads it on first use).
bool available();

// The five reference points of a face aligned on a square of `side` pixels, origin top
// left: the eye with the smaller x, the other eye, the nose tip, the mouth corner with the
// smaller x and the other.
QList<QPointF> alignedPoints(int side);

// The face whose five points (fractions of the picture, origin bottom left, in the order
// of alignedPoints) are given, turned, scaled and moved so that they lie on the aligned
// points of a square of `side` pixels; black where the picture does not reach. A null
// picture unless there are five points.
QImage aligned(const QImage &picture, const QList<QPointF> &points, int side);

// The unit-length embedding of the face at the five points (as for aligned); none without
// five points or the network.
std::optional<QList<float>> embedding(const QImage &picture, const QList<QPointF> &points);
// The same for the faces at each set of five points, in their order, with one run of the
// network for them all.
QList<std::optional<QList<float>>> embeddings(const QImage &picture, const QList<QList<QPointF>> &faces);

// The embeddings of faces FaceDetector found in the picture, in their order, with one run
// of the network for them all; none for a face narrower than smallestIdentifiedFace
// pixels or without five points, and none without the network.
QList<std::optional<QList<float>>> embeddings(const QImage &picture, const QList<FaceDetector::Face> &faces);

// Whether identify() keeps a face FaceDetector found: always when `leastConfidence` is 0
// or less, else only with a landmark fit at least that confident.
bool trusted(const FaceDetector::Face &face, double leastConfidence);

// The faces FaceDetector finds in the picture with a score of at least `minScore` that are
// trusted with FingerprintCache::minLandmarkConfidence, best first: what identify() knows
// again, without the patterns no face's landmarks fit. The people scan stores every face
// the detector finds: the fit turns tilted faces away too.
QList<FaceDetector::Face> trustedFaces(const QImage &picture, float minScore);

// The trusted faces of the picture at FaceDetector::minimumScore, each with its embedding
// when one can be computed.
QList<IdentifiedFace> identify(const QImage &picture);

// The sum of the products of the elements both embeddings have; 0 when either is empty.
float similarity(const QList<float> &first, const QList<float> &second);
// Intersection over union; 0 for boxes that do not overlap.
double overlap(const QRectF &first, const QRectF &second);
// The candidate of comparable width (more than half, less than twice) whose centre lies
// nearest and within 2.5 times the larger width; the earliest on a tie.
std::optional<int> nearest(const QRectF &box, const QList<QRectF> &candidates);
// The same person's face among another photo's faces: by embedding when the face and
// some candidates have one, else by position.
std::optional<int> match(const IdentifiedFace &face, const QList<IdentifiedFace> &faces);

// The least-squares rotation, uniform scale and move taking `from` onto `to` (never a
// mirror or shear); the identity when the points of `from` all coincide.
QTransform similarityTransform(const QList<QPointF> &from, const QList<QPointF> &to);

} // namespace FaceID
