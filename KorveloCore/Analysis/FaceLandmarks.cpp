#include "KorveloCore/Analysis/FaceLandmarks.h"

#include <QFile>
#include <QLoggingCategory>

#include <dlib/image_processing/shape_predictor.h>
#include <dlib/image_transforms.h>

#include <memory>

Q_LOGGING_CATEGORY(landmarkLog, "korvelo.analysis.landmarks")

namespace FaceLandmarks {

namespace {

const char modelPath[] = "/usr/share/dlib/shape_predictor_68_face_landmarks.dat";
constexpr int pointCount = 68;
// Where the model's points lie: each eye's six-point outline, the nose tip, the mouth corners.
constexpr int firstEye = 36;
constexpr int secondEye = 42;
constexpr int eyePoints = 6;
constexpr int noseTip = 30;
constexpr int mouthCorners[] = {48, 54};

// The predictor, read once; none when the model is missing or damaged. Predicting only
// reads it, so every thread shares it.
const dlib::shape_predictor *predictor()
{
    static const std::unique_ptr<dlib::shape_predictor> loaded = []() -> std::unique_ptr<dlib::shape_predictor> {
        if (!QFile::exists(QString::fromLatin1(modelPath))) {
            qCInfo(landmarkLog) << "no face landmark model: eyes are not measured";
            return nullptr;
        }
        try {
            auto model = std::make_unique<dlib::shape_predictor>();
            dlib::deserialize(modelPath) >> *model;
            return model;
        } catch (const std::exception &error) {
            qCWarning(landmarkLog) << "the face landmark model does not load:" << error.what();
            return nullptr;
        }
    }();
    return loaded.get();
}

QPointF mean(const QList<QPointF> &points)
{
    QPointF sum;
    for (const QPointF &point : points)
        sum += point;
    return points.isEmpty() ? sum : sum / double(points.size());
}

QList<QPointF> eye(const Fit &fit, int first)
{
    return fit.mid(first, eyePoints);
}

} // namespace

bool available()
{
    return predictor() != nullptr;
}

std::optional<Fit> fit(const QImage &picture, const QRectF &box)
{
    const dlib::shape_predictor *model = predictor();
    if (!model || picture.isNull() || box.isEmpty())
        return std::nullopt;
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    dlib::array2d<unsigned char> pixels(grey.height(), grey.width());
    for (int row = 0; row < grey.height(); ++row)
        std::copy_n(grey.constScanLine(row), grey.width(), &pixels[row][0]);
    try {
        const dlib::rectangle face(long(box.left()), long(box.top()), long(box.right()), long(box.bottom()));
        const dlib::full_object_detection shape = (*model)(pixels, face);
        if (shape.num_parts() != pointCount)
            return std::nullopt;
        Fit points;
        for (unsigned long part = 0; part < shape.num_parts(); ++part)
            points.append(QPointF(shape.part(part).x(), shape.part(part).y()));
        return points;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

std::pair<QList<QPointF>, QList<QPointF>> eyeOutlines(const Fit &fit)
{
    QList<QPointF> first = eye(fit, firstEye);
    QList<QPointF> second = eye(fit, secondEye);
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
