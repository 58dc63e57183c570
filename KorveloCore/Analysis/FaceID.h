#pragma once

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
// This build has no face-embedding network, so available() is false, every face comes
// without an embedding and match() finds a face by where it is. Any thread.
namespace FaceID {

// A similarity at or above this is the same person on its own...
inline std::atomic<float> threshold = 0.465F;
// ...and at or above this when the boxes also overlap by 0.3 or more.
inline std::atomic<float> secondVote = 0.3F;

// Whether the embedding network is loaded.
bool available();

// The faces FaceDetector finds in the picture, best first, each with its embedding when
// one can be computed.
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
