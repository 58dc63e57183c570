#include "KorveloCore/Analysis/Engines/LandmarkModel.h"

#include "KorveloCore/Analysis/Engines/ShapePredictor.h"

#include <QFile>
#include <QLoggingCategory>

#include <dlib/image_transforms.h>

#include <fstream>
#include <memory>

Q_LOGGING_CATEGORY(landmarkLog, "korvelo.analysis.landmarks")

namespace LandmarkModel {

namespace {

const char modelPath[] = "/usr/share/dlib/shape_predictor_68_face_landmarks.dat";
constexpr int pointCount = 68;

// The predictor, read once; none when the model is missing or damaged. Fitting only
// reads it, so every thread shares it.
const ShapePredictor *predictor()
{
    static const std::unique_ptr<ShapePredictor> loaded = []() -> std::unique_ptr<ShapePredictor> {
        if (!QFile::exists(QString::fromLatin1(modelPath))) {
            qCInfo(landmarkLog) << "no face landmark model: eyes are not measured";
            return nullptr;
        }
        try {
            std::ifstream file(modelPath, std::ios::binary);
            auto model = std::make_unique<ShapePredictor>(file);
            if (model->pointCount() != pointCount)
                throw dlib::serialization_error("not a 68-point model");
            return model;
        } catch (const std::exception &error) {
            qCWarning(landmarkLog) << "the face landmark model does not load:" << error.what();
            return nullptr;
        }
    }();
    return loaded.get();
}

} // namespace

bool available()
{
    return predictor() != nullptr;
}

std::optional<QList<QPointF>> fit(const QImage &picture, const QRectF &box)
{
    const ShapePredictor *model = predictor();
    if (!model || picture.isNull() || box.isEmpty())
        return std::nullopt;
    // The fit reads pixels about the face's outline only: the box with a margin of its own
    // size on every side is all it needs, so a face costs its own pixels rather than the
    // whole picture's.
    const QRect around = QRectF(box.x() - box.width(), box.y() - box.height(), 3 * box.width(), 3 * box.height()).toAlignedRect() & picture.rect();
    if (around.isEmpty())
        return std::nullopt;
    const QImage grey = picture.copy(around).convertToFormat(QImage::Format_Grayscale8);
    dlib::array2d<unsigned char> pixels(grey.height(), grey.width());
    for (int row = 0; row < grey.height(); ++row)
        std::copy_n(grey.constScanLine(row), grey.width(), &pixels[row][0]);
    try {
        const dlib::rectangle face(long(box.left()) - around.x(), long(box.top()) - around.y(), long(box.right()) - around.x(), long(box.bottom()) - around.y());
        QList<QPointF> points;
        for (const dlib::point &point : model->fit(pixels, face))
            points.append(QPointF(point.x() + around.x(), point.y() + around.y()));
        return points;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

} // namespace LandmarkModel

extern "C" bool korveloLandmarksAvailable()
{
    return LandmarkModel::available();
}

extern "C" std::optional<QList<QPointF>> korveloFitLandmarks(const QImage &picture, const QRectF &box)
{
    return LandmarkModel::fit(picture, box);
}
