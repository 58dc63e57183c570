/*
 * Measures a picture for culling: faces, exposure, print and sharpness. analyze() loads the file's
 * preview, has the faces found and hands both to measure(), which fills the record.
 * detectedFaces() is the default finder and turns the detector's and the landmark fit's
 * coordinates, whose y runs down, into the y-up fractions the record uses. distance() stands apart
 * and compares two stored prints.
 */
#include "KorveloCore/Analysis/FrameAnalyzer.h"

#include "KorveloCore/Analysis/FaceDetector.h"
#include "KorveloCore/Analysis/FaceLandmarks.h"
#include "KorveloCore/Analysis/FeaturePrint.h"
#include "KorveloCore/Analysis/FingerprintCache.h"
#include "KorveloCore/Analysis/Grayscale.h"
#include "KorveloCore/Previews/Preview.h"

#include <algorithm>

namespace FrameAnalyzer {

namespace {

constexpr int exposurePixels = 512;
constexpr int fewestOutlinePoints = 4;
// Lies the same distance from all four edges, so it is the same region whichever way y runs.
const QRectF centre(0.25, 0.25, 0.5, 0.5);

// The extent in y over the extent in x: an outline 0.2 wide and 0.05 high gives 0.25. One without
// width is refused before the division.
std::optional<float> openness(const std::optional<QList<QPointF>> &outline)
{
    if (!outline || outline->size() < fewestOutlinePoints)
        return std::nullopt;
    const auto [left, right] = std::minmax_element(outline->begin(), outline->end(), [](const QPointF &a, const QPointF &b) { return a.x() < b.x(); });
    const auto [low, high] = std::minmax_element(outline->begin(), outline->end(), [](const QPointF &a, const QPointF &b) { return a.y() < b.y(); });
    const double width = right->x() - left->x();
    if (width <= 0)
        return std::nullopt;
    return float((high->y() - low->y()) / width);
}

// An outline in fractions of the face's box, origin at its bottom left.
QList<QPointF> withinBox(const QList<QPointF> &outline, const QRectF &box)
{
    QList<QPointF> relative;
    // The box and the points are in pixels with y down, so y is flipped: in a box at 100, 200 of
    // 50 by 80, the point 125, 220 becomes 0.5, 0.75.
    for (const QPointF &point : outline)
        relative.append(QPointF((point.x() - box.left()) / box.width(), 1 - (point.y() - box.top()) / box.height()));
    return relative;
}

} // namespace

QList<FoundFace> detectedFaces(const QImage &picture)
{
    QList<FoundFace> found;
    const double width = picture.width();
    const double height = picture.height();
    for (const FaceDetector::Face &face : FaceDetector::find(picture, FaceDetector::minimumScore)) {
        // The landmark fit gets the box in pixels, while the record keeps fractions measured from
        // the bottom. A box with top 0.2 and height 0.3 ends at 0.5 and is stored with y = 1 - 0.5
        // = 0.5.
        const QRectF pixels(face.box.x() * width, face.box.y() * height, face.box.width() * width, face.box.height() * height);
        FoundFace analysed{QRectF(face.box.x(), 1 - face.box.bottom(), face.box.width(), face.box.height()), std::nullopt, std::nullopt};
        // A face whose landmarks cannot be fitted stays in the list, only without eyes.
        if (const std::optional<FaceLandmarks::Fit> fit = FaceLandmarks::fit(picture, pixels)) {
            const auto [first, second] = FaceLandmarks::eyeOutlines(*fit);
            analysed.eyes = EyeOutlines{withinBox(first, pixels), withinBox(second, pixels)};
        }
        found.append(analysed);
    }
    return found;
}

std::optional<float> eyeOpenness(const std::optional<EyeOutlines> &eyes)
{
    if (!eyes)
        return std::nullopt;
    float sum = 0;
    int count = 0;
    for (const std::optional<QList<QPointF>> &outline : {eyes->leftEye, eyes->rightEye}) {
        if (const std::optional<float> ratio = openness(outline)) {
            sum += *ratio;
            ++count;
        }
    }
    if (count == 0)
        return std::nullopt;
    // Divides by the eyes measured, so a single eye at 0.3 gives 0.3, not 0.15.
    return sum / float(count);
}

FrameAnalysis measure(const QImage &picture, const QDateTime &captureDate, const QList<FoundFace> &faces)
{
    FrameAnalysis record;
    record.captureDate = captureDate;
    // Sharpness is taken at the picture's full size, as scaling down would smooth away the detail
    // it measures. This one copy serves every face and the centre.
    const Grayscale whole(picture, std::nullopt);
    for (const FoundFace &found : faces)
        record.faces.append({found.box, found.quality.value_or(0), eyeOpenness(found.eyes), whole.sharpness(found.box)});
    const Grayscale::Exposure exposure = Grayscale(picture, exposurePixels).exposure();
    record.highlightsClipped = exposure.highlights;
    record.shadowsClipped = exposure.shadows;
    record.meanLuma = exposure.meanLuma;
    const QImage small = FingerprintCache::downscale(picture, FingerprintCache::printPixels);
    // `small` is null when a side would shrink below one pixel. A picture of 2048 by 3 is then
    // passed on as it is, and featurePrint() gives none since 3 is under its least side.
    record.featurePrint = FingerprintCache::featurePrint(small.isNull() ? picture : small);
    record.frameSharpness = whole.sharpness(centre);
    return record;
}

std::optional<FrameAnalysis> analyze(const QString &photo, const QDateTime &captureDate, const FaceFinding &findFaces)
{
    const QImage picture = Preview::load(photo, analysisPixels);
    if (picture.isNull())
        return std::nullopt;
    // Leaving the argument out uses detectedFaces, but passing an empty function gives a record
    // without faces.
    return measure(picture, captureDate, findFaces ? findFaces(picture) : QList<FoundFace>());
}

std::optional<float> distance(const std::optional<QByteArray> &first, const std::optional<QByteArray> &second)
{
    if (!first || !second)
        return std::nullopt;
    const std::optional<FeaturePrint::Values> firstValues = FeaturePrint::read(*first);
    const std::optional<FeaturePrint::Values> secondValues = FeaturePrint::read(*second);
    if (!firstValues || !secondValues)
        return std::nullopt;
    return FeaturePrint::distance(*firstValues, *secondValues);
}

} // namespace FrameAnalyzer
