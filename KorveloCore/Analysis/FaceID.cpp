#include "KorveloCore/Analysis/FaceID.h"

#include "KorveloCore/Analysis/FaceDetector.h"

#include <QLineF>

#include <algorithm>
#include <cmath>

namespace FaceID {

namespace {

constexpr double smallestWidth = 0.0001;
constexpr double farthestCentre = 2.5; // larger widths
constexpr double overlapForSecondVote = 0.3;

} // namespace

bool available()
{
    return false;
}

QList<IdentifiedFace> identify(const QImage &picture)
{
    QList<IdentifiedFace> identified;
    for (const FaceDetector::Face &face : FaceDetector::find(picture, FaceDetector::minimumScore)) {
        // The detector measures from the top, identities from the bottom.
        const QRectF box(face.box.x(), 1 - face.box.bottom(), face.box.width(), face.box.height());
        identified.append({box, std::nullopt});
    }
    return identified;
}

float similarity(const QList<float> &first, const QList<float> &second)
{
    float sum = 0;
    const qsizetype shared = std::min(first.size(), second.size());
    for (qsizetype index = 0; index < shared; ++index)
        sum += first[index] * second[index];
    return sum;
}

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
    if (bestSimilarity >= secondVote.load() && overlap(face.box, faces[*best].box) >= overlapForSecondVote)
        return best;
    return std::nullopt;
}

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
    double a = 0, b = 0, q = 0;
    for (qsizetype index = 0; index < std::min(count, to.size()); ++index) {
        const QPointF s = from[index] - fromMean;
        const QPointF d = to[index] - toMean;
        a += s.x() * d.x() + s.y() * d.y();
        b += s.x() * d.y() - s.y() * d.x();
        q += s.x() * s.x() + s.y() * s.y();
    }
    if (!(q > 0))
        return {};
    a /= q;
    b /= q;
    const double moveX = toMean.x() - (a * fromMean.x() - b * fromMean.y());
    const double moveY = toMean.y() - (b * fromMean.x() + a * fromMean.y());
    // QTransform maps (x, y) to (m11 x + m21 y + dx, m12 x + m22 y + dy).
    return QTransform(a, b, -b, a, moveX, moveY);
}

} // namespace FaceID
