#include "KorveloCore/Analysis/Engines/FaceNetwork.h"

#include "KorveloCore/Analysis/Engines/ModelFiles.h"
#include "KorveloCore/Analysis/Engines/PointwiseLayer.h"
#include "KorveloCore/Analysis/Engines/SumLayer.h"

#include <QFile>
#include <QLoggingCategory>
#include <QRect>
#include <QTransform>

#include <opencv2/dnn.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <optional>

Q_LOGGING_CATEGORY(faceLog, "korvelo.analysis.faces")

namespace FaceNetwork {

namespace {

const QString modelName = QStringLiteral("Models/BlazeFace256.onnx");
// The network's input side: pictures are searched at sizes measured in it.
constexpr int input = 256;
// The network's two output layers: pixels of the input per cell and anchors per cell.
struct Layer
{
    int stride;
    int anchors;
};
constexpr Layer layers[] = {{16, 2}, {32, 6}};
constexpr int valuesPerAnchor = 16; // box (4) and six points (12)
// The points kept, after the box: the two eyes, the nose tip and the mouth's centre (the
// ears follow, too far round a turned head to be of use).
constexpr int firstPoint = 4;
constexpr int pointsKept = 4;
// The sides of the network's input must be multiples of its coarsest cell.
constexpr int coarsestStride = 32;
// A network keeps buffers of about 150 bytes per input pixel: levels with a side longer
// than this are searched in pieces, so a thread's networks stay near 100 MB.
constexpr int longestInput = 768;
// Pieces overlap by more than the faces their level has to find: larger faces are found
// whole at the next coarser level, where they are at least half of this wide.
constexpr int pieceOverlap = 96;
// The picture is searched shown with its longer side at these shares of its own, scaled
// so the share spans the network's input: faces from a portrait's close-up down to about
// 50 pixels in a 2048-pixel picture.
constexpr double levelShares[] = {1.0, 0.5, 0.25};
// Faces narrower than that, down to 24 pixels (a group photo's back row), are found by a
// closer look: the finest level's findings scored at least this and narrower than
// `closerLookWidth` picture pixels, on the labelled back rows the faces among them all
// above it and most patterns that are no faces below, have a window of `closerLookSide`
// picture pixels about them searched again at `closerLookScale` times the picture's
// size. Searching the whole picture that large took seven times as long as all the
// levels; the windows of a back row of twenty faces take about as long as the levels.
constexpr float closerLookScore = 0.15F;
constexpr double closerLookWidth = 48;
constexpr int closerLookSide = 96;
constexpr double closerLookScale = 2;

// The model reshapes its outputs to the anchor counts of a 256-pixel input: 512 of the
// finer layer and 384 of the coarser, each with a score or with 16 values. Set to -1 ("as
// many as there are"), the network takes a whole level of the picture in one pass, where
// overlapping 256-pixel tiles would search much of it twice or four times.
bool freeTheInputSize(std::vector<uchar> &model)
{
    const auto littleEndian = [](std::initializer_list<qint64> values) {
        std::vector<uchar> bytes;
        for (const qint64 value : values)
            for (int shift = 0; shift < 64; shift += 8)
                bytes.push_back(uchar(quint64(value) >> shift));
        return bytes;
    };
    const std::vector<uchar> anyCount = littleEndian({-1});
    for (const qint64 count : {512, 384}) {
        for (const qint64 values : {1, valuesPerAnchor}) {
            const std::vector<uchar> shape = littleEndian({1, count, values});
            const auto found = std::search(model.begin(), model.end(), shape.begin(), shape.end());
            if (found == model.end() || std::search(found + 1, model.end(), shape.begin(), shape.end()) != model.end())
                return false;
            std::copy(anyCount.begin(), anyCount.end(), found + 8);
        }
    }
    return true;
}

// The model's bytes with their input size freed, read once; empty when it is missing,
// does not load or is not this network.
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
        if (!freeTheInputSize(read)) {
            qCWarning(faceLog) << "the face detection model is not the expected network: faces are not found";
            read.clear();
            return read;
        }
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

// A network made for one input size. The model widens its feature maps by joining
// constant zeros made for a 256-pixel input: they are remade in the input's shape.
std::optional<cv::dnn::Net> networkMadeFor(cv::Size size)
{
    const std::vector<uchar> &bytes = modelBytes();
    if (bytes.empty())
        return std::nullopt;
    try {
        SumLayer::useForSums();
        PointwiseLayer::useForPointwiseConvolutions();
        cv::dnn::Net net = cv::dnn::readNetFromONNX(bytes);
        net.setPreferableBackend(cv::dnn::DNN_BACKEND_OPENCV);
        for (const cv::String &name : net.getLayerNames()) {
            const cv::Ptr<cv::dnn::Layer> layer = net.getLayer(net.getLayerId(name));
            if (layer->type != "Const" || layer->blobs.size() != 1 || layer->blobs[0].dims != 4 || layer->blobs[0].size[2] <= 0)
                continue;
            cv::Mat &zeros = layer->blobs[0];
            const int stride = input / zeros.size[2];
            const int shape[] = {1, zeros.size[1], size.height / stride, size.width / stride};
            zeros = cv::Mat(4, shape, CV_32F, cv::Scalar::all(0));
        }
        return net;
    } catch (const cv::Exception &) {
        return std::nullopt;
    }
}

// The thread's network for inputs of `size`, none when the model is missing. Networks are
// kept per thread (a network keeps its buffers between runs and is not shared) and per
// input size: a network given an input of another size lays out all its buffers anew,
// which cost a fifth of the search. The sizes of one picture's levels are kept, for a run
// of photos of one shape; beyond that the oldest are let go.
cv::dnn::Net *network(cv::Size size)
{
    constexpr size_t sizesKept = std::size(levelShares) + 1; // and the closer look's
    thread_local std::vector<std::pair<cv::Size, cv::dnn::Net>> kept;
    const auto found = std::find_if(kept.begin(), kept.end(), [&](const auto &entry) { return entry.first == size; });
    if (found != kept.end())
        return &found->second;
    std::optional<cv::dnn::Net> made = networkMadeFor(size);
    if (!made)
        return nullptr;
    if (kept.size() == sizesKept)
        kept.erase(kept.begin());
    kept.emplace_back(size, std::move(*made));
    return &kept.back().second;
}

float sigmoid(float value)
{
    return 1.0F / (1.0F + std::exp(-value));
}

// The candidate with its box and points taken through `transform`.
Candidate mapped(const Candidate &candidate, const QTransform &transform)
{
    Candidate moved{candidate.score, transform.mapRect(candidate.box), {}};
    for (const QPointF &point : candidate.points)
        moved.points.append(transform.map(point));
    return moved;
}

int roundedUpToStride(int side)
{
    return (side + coarsestStride - 1) / coarsestStride * coarsestStride;
}

// Where the pieces of a level's side of `length` pixels start, and their length: one piece
// up to the longest input, else the fewest pieces that overlap by at least `pieceOverlap`.
std::pair<std::vector<int>, int> piecesAlong(int length)
{
    if (length <= longestInput)
        return {{0}, length};
    const int count = (length - pieceOverlap + longestInput - pieceOverlap - 1) / (longestInput - pieceOverlap);
    const int piece = roundedUpToStride((length + (count - 1) * pieceOverlap + count - 1) / count);
    std::vector<int> starts;
    for (int index = 0; index < count; ++index)
        starts.push_back(int(std::lround(double(index) * (length - piece) / (count - 1))));
    return {starts, piece};
}

// The candidates of one piece of a level at `origin`, in the level's pixels.
void searchPiece(const cv::Mat &piece, cv::Point origin, float minScore, QList<Candidate> &found)
{
    cv::dnn::Net *net = network(piece.size());
    if (!net)
        return;
    // The network takes height × width × channels with values from -1 to 1.
    cv::Mat values;
    piece.convertTo(values, CV_32F, 2.0 / 255.0, -1.0);
    const int shape[] = {1, piece.rows, piece.cols, 3};
    net->setInput(cv::Mat(4, shape, CV_32F, values.data));
    std::vector<cv::Mat> outputs;
    net->forward(outputs, net->getUnconnectedOutLayersNames());
    if (outputs.size() != 2 * std::size(layers))
        return;
    for (size_t which = 0; which < std::size(layers); ++which) {
        const Layer layer = layers[which];
        const cv::Mat &scores = outputs[which];
        const cv::Mat &boxes = outputs[which + std::size(layers)];
        const int across = piece.cols / layer.stride;
        const int count = across * (piece.rows / layer.stride) * layer.anchors;
        if (int(scores.total()) != count || int(boxes.total()) != count * valuesPerAnchor)
            continue;
        const auto *score = scores.ptr<float>();
        const auto *value = boxes.ptr<float>();
        for (int index = 0; index < count; ++index) {
            const float probability = sigmoid(score[index]);
            if (!(probability >= minScore))
                continue;
            const int cell = index / layer.anchors;
            const float *anchor = value + qsizetype(index) * valuesPerAnchor;
            // The box's centre and the points are given from the anchor's centre.
            const QPointF centre(origin.x + (cell % across + 0.5) * layer.stride, origin.y + (cell / across + 0.5) * layer.stride);
            Candidate candidate{probability, QRectF(centre.x() + anchor[0] - anchor[2] / 2, centre.y() + anchor[1] - anchor[3] / 2, anchor[2], anchor[3]), {}};
            for (int point = 0; point < pointsKept; ++point)
                candidate.points.append(centre + QPointF(anchor[firstPoint + 2 * point], anchor[firstPoint + 2 * point + 1]));
            found.append(candidate);
        }
    }
}

// The candidates of the picture shown `scaled` (the picture resized, then padded black on
// the right and bottom to the network's strides), in picture pixels.
void searchLevel(const cv::Mat &rgb, cv::Size scaled, float minScore, QList<Candidate> &found)
{
    cv::Mat resized;
    cv::resize(rgb, resized, scaled, 0, 0, scaled.width < rgb.cols ? cv::INTER_AREA : cv::INTER_LINEAR);
    const cv::Size padded(roundedUpToStride(scaled.width), roundedUpToStride(scaled.height));
    cv::Mat shown(padded, CV_8UC3, cv::Scalar::all(0));
    resized.copyTo(shown(cv::Rect(cv::Point(), scaled)));
    QList<Candidate> level;
    const auto [columns, width] = piecesAlong(padded.width);
    const auto [rows, height] = piecesAlong(padded.height);
    for (const int y : rows)
        for (const int x : columns)
            searchPiece(shown(cv::Rect(x, y, width, height)), cv::Point(x, y), minScore, level);
    const QTransform toPicture = QTransform::fromScale(double(rgb.cols) / scaled.width, double(rgb.rows) / scaled.height);
    for (const Candidate &candidate : std::as_const(level))
        found.append(mapped(candidate, toPicture));
}

// The findings of the picture's finest level that may be faces too small for it: at least
// `closerLookScore`, narrower than `closerLookWidth`, not inside a face already found and
// apart from one another.
QList<QPointF> closerLookCentres(const QList<Candidate> &finest, const QList<Candidate> &found)
{
    QList<QPointF> centres;
    for (const Candidate &candidate : finest) {
        const QPointF centre = candidate.box.center();
        const auto near = [&](const QPointF &other) { return std::abs(other.x() - centre.x()) < closerLookSide / 8.0 && std::abs(other.y() - centre.y()) < closerLookSide / 8.0; };
        const bool known = std::any_of(found.begin(), found.end(), [&](const Candidate &face) { return face.box.contains(centre); });
        if (candidate.score >= closerLookScore && candidate.box.width() < closerLookWidth && !known && std::none_of(centres.begin(), centres.end(), near))
            centres.append(centre);
    }
    return centres;
}

// The candidates of a window of the picture about `centre`, shown `closerLookScale` times
// as large, in picture pixels.
void searchCloser(const cv::Mat &rgb, QPointF centre, float minScore, QList<Candidate> &found)
{
    const QRect window = QRect(0, 0, closerLookSide, closerLookSide).translated((centre - QPointF(closerLookSide, closerLookSide) / 2).toPoint()) & QRect(0, 0, rgb.cols, rgb.rows);
    if (window.isEmpty())
        return;
    QList<Candidate> inWindow;
    const cv::Size shown(int(window.width() * closerLookScale), int(window.height() * closerLookScale));
    searchLevel(rgb(cv::Rect(window.x(), window.y(), window.width(), window.height())), shown, minScore, inWindow);
    // A face the window's edge cuts gets a box of its own part: only what lies about the
    // middle, where the window was put, is kept.
    const QRectF middle = QRectF(window).adjusted(window.width() / 4.0, window.height() / 4.0, -window.width() / 4.0, -window.height() / 4.0);
    const QTransform toPicture = QTransform::fromTranslate(window.x(), window.y());
    for (const Candidate &candidate : std::as_const(inWindow)) {
        const Candidate moved = mapped(candidate, toPicture);
        if (middle.contains(moved.box.center()) && moved.box.width() < closerLookWidth)
            found.append(moved);
    }
}

} // namespace

bool available()
{
    return !modelBytes().empty();
}

QList<Candidate> candidates(const QImage &picture, float minScore)
{
    if (!available() || picture.isNull())
        return {};
    const QImage converted = picture.convertToFormat(QImage::Format_RGB888);
    const cv::Mat rgb(converted.height(), converted.width(), CV_8UC3, const_cast<uchar *>(converted.constBits()), size_t(converted.bytesPerLine()));
    const int longer = std::max(picture.width(), picture.height());
    QList<Candidate> found;
    try {
        QList<Candidate> finest;
        for (const double share : levelShares) {
            const double scale = input / (longer * share);
            const cv::Size scaled(std::max(int(std::lround(picture.width() * scale)), 1), std::max(int(std::lround(picture.height() * scale)), 1));
            finest.clear();
            searchLevel(rgb, scaled, std::min(minScore, closerLookScore), finest);
            std::copy_if(finest.begin(), finest.end(), std::back_inserter(found), [&](const Candidate &candidate) { return candidate.score >= minScore; });
            // A level showing the picture at its own size or larger is the finest.
            if (scale >= 1)
                break;
        }
        std::sort(finest.begin(), finest.end(), [](const Candidate &a, const Candidate &b) { return a.score > b.score; });
        for (const QPointF &centre : closerLookCentres(finest, found))
            searchCloser(rgb, centre, minScore, found);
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
