#include "KorveloCore/Analysis/FaceDetector.h"

#include "KorveloCore/Analysis/Engines/FaceNetwork.h"
#include "KorveloCore/Analysis/FaceLandmarks.h"
#include "Platform/Process/LazyModule.h"

#include <QLineF>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <optional>

namespace FaceDetector {

namespace {

// The quality of a face is sampled on a grid about this many columns across.
constexpr int qualityColumns = 40;
// A landmark fit whose points lie this many face widths from the network's, on the mean,
// is not trusted at all. On the labelled group photos the fit and the network agreed within
// 0.1 of the face's width on most faces and within 0.27 on every one (a turned head, a
// mirrored photo), where a face on its side, which the network still finds and the fit
// does not, lay 0.32 to 0.39 apart; most drawn patterns the network takes for faces lay
// 0.1 to 0.24 apart, as close as a turned head's, and pass.
constexpr double agreementWidths = 1;

double overlap(const QRectF &first, const QRectF &second)
{
    const QRectF common = first.intersected(second);
    if (common.isEmpty())
        return 0;
    const double shared = common.width() * common.height();
    return shared / (first.width() * first.height() + second.width() * second.height() - shared);
}

// The network's points with its eyes in the order of the fit's: the one with the smaller x first.
QList<QPointF> eyesInOrder(QList<QPointF> points)
{
    if (points.size() >= 2 && points[1].x() < points[0].x())
        std::swap(points[0], points[1]);
    return points;
}

// The best of the looks at one face, its box the score-weighted mean of theirs.
FaceNetwork::Candidate blended(const QList<FaceNetwork::Candidate> &looks)
{
    double left = 0, top = 0, width = 0, height = 0, weights = 0;
    for (const FaceNetwork::Candidate &look : looks) {
        const double weight = look.score;
        left += weight * look.box.left();
        top += weight * look.box.top();
        width += weight * look.box.width();
        height += weight * look.box.height();
        weights += weight;
    }
    FaceNetwork::Candidate best = looks.first();
    best.box = QRectF(left / weights, top / weights, width / weights, height / weights);
    return best;
}

// The faces among candidates sorted best first: each candidate suppression keeps, measured
// with the ones it suppresses (each counted with the best kept one it overlaps). The looks
// at a small face, at several sizes and closer, measure its width up to a sixth apart each,
// while their mean strays less: the best-scored look alone would drop faces 24 pixels wide
// as narrower than the smallest kept, and with them the other looks it suppressed.
QList<FaceNetwork::Candidate> facesAmong(const QList<FaceNetwork::Candidate> &sorted)
{
    QList<QRectF> boxes;
    for (const FaceNetwork::Candidate &candidate : sorted)
        boxes.append(candidate.box);
    const QList<int> kept = suppress(boxes);
    QList<QList<FaceNetwork::Candidate>> looks;
    for (const int index : kept)
        looks.append({sorted[index]});
    for (int index = 0; index < int(sorted.size()); ++index) {
        if (kept.contains(index))
            continue;
        const auto by = std::find_if(kept.begin(), kept.end(), [&](int better) { return overlap(boxes[better], boxes[index]) > overlapLimit; });
        if (by != kept.end())
            looks[int(by - kept.begin())].append(sorted[index]);
    }
    QList<FaceNetwork::Candidate> faces;
    for (const QList<FaceNetwork::Candidate> &face : std::as_const(looks))
        faces.append(blended(face));
    return faces;
}

} // namespace

bool available()
{
    static const auto networkAvailable = LazyModule::function<bool()>("korvelo-analysis", "korveloFaceNetworkAvailable");
    return networkAvailable && networkAvailable();
}

double landmarkConfidence(const QList<QPointF> &fitted, const QList<QPointF> &detected, double faceWidth)
{
    if (fitted.size() != 5 || detected.size() != 4 || !(faceWidth > 0))
        return 0;
    const QPointF fittedMouth = (fitted[3] + fitted[4]) / 2;
    const double distance = (QLineF(fitted[0], detected[0]).length() + QLineF(fitted[1], detected[1]).length()
                             + QLineF(fitted[2], detected[2]).length() + QLineF(fittedMouth, detected[3]).length())
                          / 4;
    return std::clamp(1 - distance / (agreementWidths * faceWidth), 0.0, 1.0);
}

QList<int> suppress(const QList<QRectF> &boxes)
{
    QList<int> kept;
    for (int index = 0; index < int(boxes.size()); ++index) {
        const bool same = std::any_of(kept.begin(), kept.end(), [&](int better) { return overlap(boxes[better], boxes[index]) > overlapLimit; });
        if (!same)
            kept.append(index);
    }
    return kept;
}

Quality quality(const QImage &picture, const QRectF &box)
{
    const int x0 = std::max(1, int(box.left()));
    const int x1 = std::min(picture.width() - 1, int(box.right()));
    const int y0 = std::max(1, int(box.top()));
    const int y1 = std::min(picture.height() - 1, int(box.bottom()));
    if (x0 >= x1 || y0 >= y1)
        return {};
    const QImage rgb = picture.format() == QImage::Format_RGB888 ? picture : picture.convertToFormat(QImage::Format_RGB888);
    const auto luma = [&](int x, int y) {
        const uchar *pixel = rgb.constScanLine(y) + 3 * x;
        return 0.299 * pixel[0] + 0.587 * pixel[1] + 0.114 * pixel[2];
    };
    const int step = x1 - x0 < qualityColumns ? 1 : (x1 - x0) / qualityColumns;
    double count = 0, sum = 0, squares = 0, gradient = 0;
    for (int y = y0; y < y1; y += step) {
        for (int x = x0; x < x1; x += step) {
            const double value = luma(x, y);
            ++count;
            sum += value;
            squares += value * value;
            gradient += std::abs(value - luma(x - 1, y)) + std::abs(value - luma(x, y - 1));
        }
    }
    const double mean = sum / count;
    return {float(mean), float(std::sqrt(std::max(0.0, squares / count - mean * mean))), float(gradient / count)};
}

QList<Face> find(const QImage &picture, float minScore)
{
    if (picture.isNull() || picture.width() < 1 || picture.height() < 1)
        return {};
    static const auto search = LazyModule::function<QList<FaceNetwork::Candidate>(const QImage &, float)>("korvelo-analysis", "korveloFaceCandidates");
    if (!search)
        return {};
    // Converted once for the network, the quality and the landmark fit of every face.
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    QList<FaceNetwork::Candidate> candidates = search(rgb, minScore);
    std::stable_sort(candidates.begin(), candidates.end(), [](const FaceNetwork::Candidate &a, const FaceNetwork::Candidate &b) { return a.score > b.score; });
    QList<Face> faces;
    const double width = picture.width();
    const double height = picture.height();
    for (const FaceNetwork::Candidate &candidate : facesAmong(candidates)) {
        if (candidate.box.width() < smallestFace)
            continue;
        const Quality measured = quality(rgb, candidate.box);
        const QTransform toFractions = QTransform::fromScale(1 / width, 1 / height);
        const QList<QPointF> detected = eyesInOrder(candidate.points);
        Face face{toFractions.mapRect(candidate.box), {}, candidate.score, measured.lum, measured.contrast, measured.sharpness, toFractions.map(detected), std::nullopt};
        if (const std::optional<FaceLandmarks::Fit> fit = FaceLandmarks::fit(rgb, candidate.box)) {
            const QList<QPointF> fitted = FaceLandmarks::fivePoints(*fit);
            face.points = toFractions.map(fitted);
            face.landmarkConfidence = landmarkConfidence(fitted, detected, candidate.box.width());
        }
        faces.append(face);
    }
    return faces;
}

} // namespace FaceDetector
