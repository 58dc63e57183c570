#include "KorveloCore/Analysis/Engines/FaceNetwork.h"

#include "KorveloCore/Analysis/Engines/ModelFiles.h"

#include <QFile>
#include <QLoggingCategory>

#include <opencv2/dnn.hpp>
#include <opencv2/imgproc.hpp>

#include <optional>

Q_LOGGING_CATEGORY(faceLog, "korvelo.analysis.faces")

namespace FaceNetwork {

namespace {

const QString modelName = QStringLiteral("Models/BlazeFace256.onnx");
// The network's two output layers: cells across a side and anchors per cell.
struct Layer
{
    int cells;
    int anchors;
};
constexpr Layer layers[] = {{16, 2}, {8, 6}};
constexpr int valuesPerAnchor = 16; // box (4) and six landmarks (12), which the fit replaces
// Tiles of these shares of the picture's longer side. Smaller tiles, scaled up to the
// network's input, found more patterns that are no faces than faces on the labelled
// group photos, so faces under about 50 pixels in a 2048-pixel picture go unfound.
constexpr double tileShares[] = {1.0, 0.5, 0.25};

// The model's bytes, read once; empty when it is missing or does not load.
const std::vector<uchar> &modelBytes()
{
    static const std::vector<uchar> bytes = [] {
        std::vector<uchar> read;
        const QString path = ModelFiles::find("KV_YUNET", modelName);
        QFile file(path);
        if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
            qCInfo(faceLog) << "no face detection model: faces are not found";
            return read;
        }
        const QByteArray content = file.readAll();
        read.assign(content.begin(), content.end());
        try {
            cv::dnn::Net probe = cv::dnn::readNetFromONNX(read);
            if (probe.empty())
                read.clear();
        } catch (const cv::Exception &error) {
            qCWarning(faceLog) << "the face detection model does not load:" << error.what();
            read.clear();
        }
        return read;
    }();
    return bytes;
}

// One network per thread: a network keeps its buffers between runs and is not shared.
cv::dnn::Net *network()
{
    thread_local std::optional<cv::dnn::Net> own;
    if (!own) {
        const std::vector<uchar> &bytes = modelBytes();
        if (bytes.empty())
            return nullptr;
        try {
            own = cv::dnn::readNetFromONNX(bytes);
            own->setPreferableBackend(cv::dnn::DNN_BACKEND_OPENCV);
        } catch (const cv::Exception &) {
            return nullptr;
        }
    }
    return &*own;
}

float sigmoid(float value)
{
    return 1.0F / (1.0F + std::exp(-value));
}

cv::Mat rgbOf(const QImage &picture)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    return cv::Mat(rgb.height(), rgb.width(), CV_8UC3, const_cast<uchar *>(rgb.constBits()), size_t(rgb.bytesPerLine())).clone();
}

// The candidates of one square tile of `side` pixels at `origin` (parts beyond the
// picture are black).
void searchTile(cv::dnn::Net &net, int input, const cv::Mat &rgb, QPoint origin, int side, float minScore, QList<Candidate> &found)
{
    cv::Mat tile(side, side, CV_8UC3, cv::Scalar::all(0));
    const cv::Rect inside = cv::Rect(origin.x(), origin.y(), side, side) & cv::Rect(0, 0, rgb.cols, rgb.rows);
    if (inside.empty())
        return;
    rgb(inside).copyTo(tile(cv::Rect(inside.x - origin.x(), inside.y - origin.y(), inside.width, inside.height)));
    cv::Mat scaled;
    cv::resize(tile, scaled, cv::Size(input, input), 0, 0, side > input ? cv::INTER_AREA : cv::INTER_LINEAR);
    // The network takes height × width × channels with values from -1 to 1.
    cv::Mat values;
    scaled.convertTo(values, CV_32F, 2.0 / 255.0, -1.0);
    const int shape[] = {1, input, input, 3};
    net.setInput(cv::Mat(4, shape, CV_32F, values.data));
    std::vector<cv::Mat> outputs;
    net.forward(outputs, net.getUnconnectedOutLayersNames());
    if (outputs.size() != 4)
        return;
    const double scale = double(side) / input;
    for (int level = 0; level < 2; ++level) {
        const Layer layer = layers[level];
        const cv::Mat &scores = outputs[size_t(level)];
        const cv::Mat &boxes = outputs[size_t(level) + 2];
        const int count = layer.cells * layer.cells * layer.anchors;
        if (int(scores.total()) != count || int(boxes.total()) != count * valuesPerAnchor)
            continue;
        const auto *score = scores.ptr<float>();
        const auto *value = boxes.ptr<float>();
        for (int index = 0; index < count; ++index) {
            const float probability = sigmoid(score[index]);
            if (!(probability >= minScore))
                continue;
            const int cell = index / layer.anchors;
            const double anchorX = (cell % layer.cells + 0.5) / layer.cells * input;
            const double anchorY = (cell / layer.cells + 0.5) / layer.cells * input;
            const float *anchor = value + qsizetype(index) * valuesPerAnchor;
            const double centreX = anchorX + anchor[0];
            const double centreY = anchorY + anchor[1];
            found.append({probability, QRectF(origin.x() + (centreX - anchor[2] / 2) * scale, origin.y() + (centreY - anchor[3] / 2) * scale,
                                              anchor[2] * scale, anchor[3] * scale)});
        }
    }
}

} // namespace

bool available()
{
    return !modelBytes().empty();
}

QList<Candidate> candidates(const QImage &picture, float minScore)
{
    cv::dnn::Net *net = network();
    if (!net || picture.isNull())
        return {};
    const int input = 256;
    const cv::Mat rgb = rgbOf(picture);
    const int longer = std::max(picture.width(), picture.height());
    QList<Candidate> found;
    try {
        for (const double share : tileShares) {
            const int side = std::max(int(std::lround(longer * share)), 1);
            // Tiles overlap by half, so a face on one tile's edge lies whole in the next.
            const int step = std::max(side / 2, 1);
            for (int y = 0; y == 0 || y + side / 2 < picture.height(); y += step)
                for (int x = 0; x == 0 || x + side / 2 < picture.width(); x += step)
                    searchTile(*net, input, rgb, QPoint(x, y), side, minScore, found);
            if (side <= input)
                break;
        }
    } catch (const cv::Exception &error) {
        qCWarning(faceLog) << "face detection failed:" << error.what();
        return {};
    }
    return found;
}

} // namespace FaceNetwork

extern "C" bool korveloFaceNetworkAvailable()
{
    return FaceNetwork::available();
}

extern "C" QList<FaceNetwork::Candidate> korveloFaceCandidates(const QImage &picture, float minScore)
{
    return FaceNetwork::candidates(picture, minScore);
}
