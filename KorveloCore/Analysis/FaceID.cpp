/*
 * Describes faces by embeddings, lists of floats scaled to length one, and finds the same face
 * again by comparing them. identify() takes the faces that pass the landmark test, aligned() draws
 * each one's five points onto fixed places of a square crop, and the network in the analysis
 * module turns all the crops into embeddings in one call. match() compares these and turns to
 * position and size only when there are no embeddings to compare. Identities measure y from the
 * bottom while the detector and pixels measure it from the top, so y is flipped when entering and
 * again when drawing.
 */
#include "KorveloCore/Analysis/FaceID.h"

#include "KorveloCore/Analysis/Engines/FaceEmbeddingNetwork.h"
#include "KorveloCore/Analysis/FaceDetector.h"
#include "KorveloCore/Analysis/FingerprintCache.h"
#include "Platform/Process/LazyModule.h"

#include <QLineF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace FaceID {

namespace {

// Keeps nearest() from dividing by a width of zero.
constexpr double smallestWidth = 0.0001;
constexpr double farthestCentre = 2.5; // larger widths
constexpr double overlapForSecondVote = 0.3;
// Where the five points of a face lie on the aligned square of 150 pixels the embedding
// network was trained on: the mean face's eye centres, nose tip and mouth corners with a
// quarter of the face's size as margin on every side. (A tighter crop, eyes at 46 % of the
// height, lost the chin and told the labelled people apart less well.)
constexpr double templateSide = 150;
// The order must be that of the points passed to aligned(), since similarityTransform() pairs them
// by index.
constexpr QPointF templatePoints[] = {{47.55, 46.60}, {100.48, 46.60}, {74.01, 76.56}, {50.41, 103.02}, {97.61, 103.02}};

// At length one, similarity() of two lists is the cosine of the angle between them. (3, 4) has
// length 5 and becomes (0.6, 0.8); a list of zeros stays as it is.
QList<float> normalised(QList<float> values)
{
    const float length = std::sqrt(similarity(values, values));
    if (length > 0) {
        for (float &value : values)
            value /= length;
    }
    return values;
}

// The five points of a face FaceDetector found, as embedding() takes them; none when the
// face is too small to be told apart.
QList<QPointF> identityPoints(const QImage &picture, const FaceDetector::Face &face)
{
    // The box is in fractions, so its width is taken to pixels first. The empty list makes
    // embeddings() skip the face but keep its place.
    if (face.box.width() * picture.width() < smallestIdentifiedFace)
        return {};
    // The detector measures from the top, identities from the bottom.
    QList<QPointF> points;
    for (const QPointF &point : face.points)
        points.append(QPointF(point.x(), 1 - point.y()));
    return points;
}

} // namespace

bool available()
{
    // The function is looked up once per process, but asked again on each call.
    static const auto loaded = LazyModule::function<bool()>("korvelo-analysis", "korveloFaceEmbeddingAvailable");
    return loaded && loaded();
}

// The template scaled to the canvas: at side 300 the first eye lies at (95.1, 93.2).
QList<QPointF> alignedPoints(int side)
{
    QList<QPointF> points;
    for (const QPointF &point : templatePoints)
        points.append(point * (side / templateSide));
    return points;
}

// Turns, scales and shifts the picture so that the points fall as near as they can on the
// template; what lies outside the picture stays black.
QImage aligned(const QImage &picture, const QList<QPointF> &points, int side)
{
    if (points.size() != 5 || picture.isNull() || side < 1)
        return {};
    QList<QPointF> pixels;
    for (const QPointF &point : points)
        pixels.append(QPointF(point.x() * picture.width(), (1 - point.y()) * picture.height()));
    const QTransform toCanvas = similarityTransform(pixels, alignedPoints(side));
    QImage canvas(side, side, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Drawn smaller than half its size, a picture's pixels would be skipped rather than
    // averaged: the part the canvas shows is first shrunk, averaging, to about its size there.
    const double scale = std::hypot(toCanvas.m11(), toCanvas.m12());
    // The canvas square taken back into the picture, rounded outwards and clipped to it; empty
    // when the crop misses the picture.
    const QRect shown = toCanvas.inverted().mapRect(QRectF(0, 0, side, side)).toAlignedRect().intersected(picture.rect());
    if (scale >= 0.5) {
        painter.setTransform(toCanvas);
        painter.drawImage(0, 0, picture);
    } else if (!shown.isEmpty()) {
        // A part of 800 by 600 pixels at scale 0.25 shrinks to 200 by 150. At least one pixel must
        // remain, as the sizes are divisors below.
        const QSize smaller(std::max(1, int(std::lround(shown.width() * scale))), std::max(1, int(std::lround(shown.height() * scale))));
        const QImage part = picture.copy(shown).scaled(smaller, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // Applied from left to right: stretch the shrunk part to its old size, move it to its
        // place in the picture, then map it to the canvas. The real size ratios are used because
        // rounding makes them differ from 1 / scale.
        painter.setTransform(QTransform::fromScale(double(shown.width()) / smaller.width(), double(shown.height()) / smaller.height())
                             * QTransform::fromTranslate(shown.x(), shown.y()) * toCanvas);
        painter.drawImage(0, 0, part);
    }
    painter.end();
    return canvas;
}

QList<std::optional<QList<float>>> embeddings(const QImage &picture, const QList<QList<QPointF>> &faces)
{
    static const auto compute = LazyModule::function<QList<std::optional<QList<float>>>(const QList<QImage> &)>("korvelo-analysis", "korveloFaceEmbeddings");
    // Starts with none for each face, so the early returns still give one entry per face.
    QList<std::optional<QList<float>>> values(faces.size());
    if (!compute || !available())
        return values;
    // The network runs once for all the faces that have their five points.
    QList<QImage> crops;
    // The face each crop came from: if only faces 0 and 2 have points, this holds {0, 2} and crop
    // 1 fills entry 2.
    QList<int> positions;
    for (int index = 0; index < int(faces.size()); ++index) {
        if (faces[index].size() != 5)
            continue;
        crops.append(aligned(picture, faces[index], FaceEmbeddingNetwork::inputSide));
        positions.append(index);
    }
    if (crops.isEmpty())
        return values;
    const QList<std::optional<QList<float>>> computed = compute(crops);
    for (int crop = 0; crop < int(positions.size()); ++crop) {
        // value() gives none when the module returned fewer results than crops.
        if (const std::optional<QList<float>> &one = computed.value(crop))
            values[positions[crop]] = normalised(*one);
    }
    return values;
}

std::optional<QList<float>> embedding(const QImage &picture, const QList<QPointF> &points)
{
    return embeddings(picture, {points}).value(0);
}

QList<std::optional<QList<float>>> embeddings(const QImage &picture, const QList<FaceDetector::Face> &faces)
{
    QList<QList<QPointF>> points;
    for (const FaceDetector::Face &face : faces)
        points.append(identityPoints(picture, face));
    return embeddings(picture, points);
}

bool trusted(const FaceDetector::Face &face, double leastConfidence)
{
    // A least confidence of 0 turns the test off, so faces without a landmark fit pass too; above
    // 0 they fail.
    return leastConfidence <= 0 || (face.landmarkConfidence && *face.landmarkConfidence >= leastConfidence);
}

QList<FaceDetector::Face> trustedFaces(const QImage &picture, float minScore)
{
    // Read once, so that one limit holds for all faces of the picture.
    const double leastConfidence = FingerprintCache::minLandmarkConfidence.load();
    QList<FaceDetector::Face> faces = FaceDetector::find(picture, minScore);
    faces.removeIf([&](const FaceDetector::Face &face) { return !trusted(face, leastConfidence); });
    return faces;
}

QList<IdentifiedFace> identify(const QImage &picture)
{
    const QList<FaceDetector::Face> faces = trustedFaces(picture, FaceDetector::minimumScore);
    const QList<std::optional<QList<float>>> values = embeddings(picture, faces);
    QList<IdentifiedFace> identified;
    for (int index = 0; index < int(faces.size()); ++index) {
        const QRectF &box = faces[index].box;
        // The box's bottom edge becomes its y: a top of 0.1 and a height of 0.3 give 1 - 0.4 =
        // 0.6.
        identified.append({QRectF(box.x(), 1 - box.bottom(), box.width(), box.height()), values.value(index)});
    }
    return identified;
}

// The dot product over the length both lists share; 0 if either is empty.
float similarity(const QList<float> &first, const QList<float> &second)
{
    float sum = 0;
    const qsizetype shared = std::min(first.size(), second.size());
    for (qsizetype index = 0; index < shared; ++index)
        sum += first[index] * second[index];
    return sum;
}

// Shared area over joint area: two squares of side 0.2, one shifted sideways by 0.1, share 0.02 of
// 0.06, a third.
double overlap(const QRectF &first, const QRectF &second)
{
    const QRectF common = first.intersected(second);
    if (!(common.width() > 0 && common.height() > 0))
        return 0;
    const double shared = common.width() * common.height();
    return shared / (first.width() * first.height() + second.width() * second.height() - shared);
}

std::optional<int> nearest(const QRectF &box, const QList<QRectF> &candidates)
{
    const double width = box.width() <= smallestWidth ? smallestWidth : box.width();
    std::optional<int> best;
    double bestDistance = 0;
    for (int index = 0; index < int(candidates.size()); ++index) {
        const QRectF &candidate = candidates[index];
        const double ratio = candidate.width() / width;
        const double distance = QLineF(box.center(), candidate.center()).length();
        // Widths must differ by less than a factor of two. For widths 0.1 and 0.15 the centres
        // must lie less than 2.5 × 0.15 = 0.375 apart. Written as negations so that NaN is refused
        // too.
        if (!(ratio > 0.5 && ratio < 2) || !(distance < farthestCentre * std::max(box.width(), candidate.width())))
            continue;
        if (!best || distance < bestDistance) {
            best = index;
            bestDistance = distance;
        }
    }
    return best;
}

std::optional<int> match(const IdentifiedFace &face, const QList<IdentifiedFace> &faces)
{
    QList<QRectF> boxes;
    for (const IdentifiedFace &candidate : faces)
        boxes.append(candidate.box);
    // Used only when this face or all the candidates lack an embedding.
    const std::optional<int> fallback = nearest(face.box, boxes);
    if (!face.embedding)
        return fallback;
    std::optional<int> best;
    float bestSimilarity = 0;
    for (int index = 0; index < int(faces.size()); ++index) {
        if (!faces[index].embedding)
            continue;
        const float score = similarity(*face.embedding, *faces[index].embedding);
        if (!best || score > bestSimilarity) {
            best = index;
            bestSimilarity = score;
        }
    }
    if (!best)
        return fallback;
    if (bestSimilarity >= threshold.load())
        return best;
    // A likeness below the main threshold counts only if the boxes also overlap enough.
    if (bestSimilarity >= secondVote.load() && overlap(face.box, faces[*best].box) >= overlapForSecondVote)
        return best;
    // Embeddings were compared and disagree, so a face that is merely close by is not taken
    // instead.
    return std::nullopt;
}

// The least-squares turn, even scale and shift taking `from` to `to`, never a mirroring. Both
// lists must be equally long, as both sums are divided by the length of `from`.
QTransform similarityTransform(const QList<QPointF> &from, const QList<QPointF> &to)
{
    const qsizetype count = from.size();
    if (count == 0)
        return {};
    QPointF fromMean, toMean;
    for (const QPointF &point : from)
        fromMean += point;
    for (const QPointF &point : to)
        toMean += point;
    fromMean /= double(count);
    toMean /= double(count);
    // After division by q, a is scale × cosine and b is scale × sine. Taking (±1, 0) to (0, ±2)
    // gives a = 0 and b = 4 / 2 = 2: a quarter turn at double size.
    double a = 0, b = 0, q = 0;
    for (qsizetype index = 0; index < std::min(count, to.size()); ++index) {
        const QPointF s = from[index] - fromMean;
        const QPointF d = to[index] - toMean;
        a += s.x() * d.x() + s.y() * d.y();
        b += s.x() * d.y() - s.y() * d.x();
        q += s.x() * s.x() + s.y() * s.y();
    }
    // All points of `from` coincide, so no scale or angle follows; the result is the identity.
    if (!(q > 0))
        return {};
    a /= q;
    b /= q;
    // The shift that brings the turned and scaled mean of `from` onto the mean of `to`.
    const double moveX = toMean.x() - (a * fromMean.x() - b * fromMean.y());
    const double moveY = toMean.y() - (b * fromMean.x() + a * fromMean.y());
    // QTransform maps (x, y) to (m11 x + m21 y + dx, m12 x + m22 y + dy).
    return QTransform(a, b, -b, a, moveX, moveY);
}

} // namespace FaceID
