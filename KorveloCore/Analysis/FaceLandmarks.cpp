/*
 * Fits a face through functions looked up in the korvelo-analysis module, then picks the eyes,
 * nose tip and mouth corners out of the result by fixed index. fivePoints takes its eyes from
 * eyeOutlines, so both agree on which eye comes first.
 */
#include "KorveloCore/Analysis/FaceLandmarks.h"

#include "Platform/Process/LazyModule.h"

namespace FaceLandmarks {

namespace {

// Where the model's points lie: each eye's six-point outline, the nose tip, the mouth corners.
constexpr int firstEye = 36;
constexpr int secondEye = 42;
constexpr int eyePoints = 6;
constexpr int noseTip = 30;
constexpr int mouthCorners[] = {48, 54};

QPointF mean(const QList<QPointF> &points)
{
    QPointF sum;
    for (const QPointF &point : points)
        sum += point;
    // An empty list gives (0, 0) instead of a division by zero.
    return points.isEmpty() ? sum : sum / double(points.size());
}

QList<QPointF> eye(const Fit &fit, int first)
{
    return fit.mid(first, eyePoints);
}

} // namespace

bool available()
{
    static const auto modelAvailable = LazyModule::function<bool()>("korvelo-analysis", "korveloLandmarksAvailable");
    return modelAvailable && modelAvailable();
}

std::optional<Fit> fit(const QImage &picture, const QRectF &box)
{
    static const auto fitted = LazyModule::function<std::optional<QList<QPointF>>(const QImage &, const QRectF &)>("korvelo-analysis", "korveloFitLandmarks");
    if (!fitted)
        return std::nullopt;
    return fitted(picture, box);
}

std::pair<QList<QPointF>, QList<QPointF>> eyeOutlines(const Fit &fit)
{
    QList<QPointF> first = eye(fit, firstEye);
    QList<QPointF> second = eye(fit, secondEye);
    // The model's order follows the face, not the picture: if the means lie at x 120 and 80, as on
    // a face turned upside down, the outlines are swapped and the one at 80 comes first.
    if (mean(second).x() < mean(first).x())
        std::swap(first, second);
    return {first, second};
}

QList<QPointF> fivePoints(const Fit &fit)
{
    const auto [first, second] = eyeOutlines(fit);
    QPointF leftCorner = fit.value(mouthCorners[0]);
    QPointF rightCorner = fit.value(mouthCorners[1]);
    if (rightCorner.x() < leftCorner.x())
        std::swap(leftCorner, rightCorner);
    return {mean(first), mean(second), fit.value(noseTip), leftCorner, rightCorner};
}

} // namespace FaceLandmarks
