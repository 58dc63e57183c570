#include "KorveloCore/Analysis/Engines/FaceEmbeddingNetwork.h"

#include "KorveloCore/Analysis/Engines/ModelFiles.h"
#include "KorveloCore/Analysis/Engines/SumLayer.h"
#include "KorveloCore/Analysis/Engines/TfjsWeights.h"

#include <QLoggingCategory>

#include <opencv2/dnn.hpp>

#include <stdexcept>

Q_LOGGING_CATEGORY(embeddingLog, "korvelo.analysis.embeddings")

namespace FaceEmbeddingNetwork {

namespace {

const QString manifestName = QStringLiteral("Models/face_recognition_model-weights_manifest.json");
// The network was trained on pictures less this mean colour, divided by 255.
const cv::Scalar meanColour(122.782, 117.001, 104.298);
constexpr int embeddingWidth = 128;
// Faces run through the network together, which is about a fifth faster a face than one at
// a time; a run's buffers take a few megabytes a face.
constexpr int facesPerRun = 16;
// The network puts every face in a narrow cone: two people's unit outputs have a cosine
// of about 0.9, the same face's about 0.98. Less the cone's centre (the mean unit output
// of the 22 faces of the face-api package's demo photos), different people come out near
// 0 and the same face shown otherwise near 0.9, the scale on which faces are compared and
// grouped.
constexpr float centre[embeddingWidth] = {
    -0.05439F, 0.05184F, 0.04958F, -0.06199F, -0.07415F, -0.01514F, -0.05094F, -0.06864F,
    0.12764F, -0.06922F, 0.12000F, -0.03830F, -0.16517F, 0.00461F, -0.05608F, 0.13056F,
    -0.12219F, -0.10070F, -0.04760F, -0.02448F, 0.02892F, 0.02251F, 0.02060F, 0.06425F,
    -0.08535F, -0.22865F, -0.03900F, -0.05102F, -0.02143F, -0.06380F, 0.00852F, 0.05541F,
    -0.12387F, 0.00697F, 0.01221F, 0.06100F, -0.02179F, -0.08118F, 0.10233F, 0.01287F,
    -0.17164F, -0.02800F, 0.03579F, 0.17220F, 0.13895F, 0.00432F, 0.02438F, -0.06255F,
    0.07337F, -0.19416F, 0.00479F, 0.10956F, 0.02487F, 0.03337F, 0.03485F, -0.11208F,
    0.02452F, 0.07660F, -0.11337F, 0.01868F, 0.05522F, -0.04938F, -0.01054F, -0.06411F,
    0.15734F, 0.07546F, -0.11059F, -0.09420F, 0.10556F, -0.11286F, -0.03091F, 0.05197F,
    -0.08915F, -0.13636F, -0.19171F, -0.02141F, 0.25851F, 0.08743F, -0.10249F, 0.02906F,
    -0.05410F, 0.01271F, 0.00545F, 0.10634F, -0.01249F, 0.02224F, -0.06083F, 0.01265F,
    0.13832F, -0.02708F, 0.00435F, 0.18029F, -0.01160F, -0.01704F, -0.00793F, 0.04871F,
    -0.08663F, 0.01005F, -0.07916F, -0.00335F, -0.00899F, -0.00831F, -0.00112F, 0.07259F,
    -0.11757F, 0.10816F, -0.02110F, -0.00178F, -0.00171F, -0.01300F, -0.04583F, -0.04351F,
    0.10437F, -0.16178F, 0.09118F, 0.11400F, 0.04995F, 0.09399F, 0.03668F, 0.06334F,
    -0.00170F, -0.02717F, -0.11322F, -0.02652F, 0.01647F, -0.04375F, 0.00079F, 0.01401F,
};

// Weights that do not fit the layer they are read for.
struct WrongShape : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// Builds the network layer by layer, following the shape of what it built last.
class Builder
{
public:
    explicit Builder(const TfjsWeights::Tensors &weights)
        : m_weights(weights)
    {
        m_net.setInputsNames({"face"});
    }

    cv::dnn::Net finish()
    {
        int last = stem();
        for (const char *block : {"conv32_1", "conv32_2", "conv32_3"})
            last = residual(last, block);
        last = residualDown(last, "conv64_down");
        for (const char *block : {"conv64_1", "conv64_2", "conv64_3"})
            last = residual(last, block);
        last = residualDown(last, "conv128_down");
        for (const char *block : {"conv128_1", "conv128_2"})
            last = residual(last, block);
        last = residualDown(last, "conv256_down");
        for (const char *block : {"conv256_1", "conv256_2"})
            last = residual(last, block);
        last = residualDown(last, "conv256_down_out");
        cv::dnn::LayerParams average;
        average.set("pool", "ave");
        average.set("global_pooling", true);
        fullyConnected(add("Pooling", average, {last}));
        return std::move(m_net);
    }

private:
    struct Shape
    {
        int side;
        int channels;
    };

    const TfjsWeights::Tensors &m_weights;
    cv::dnn::Net m_net;
    Shape m_input{inputSide, 3};
    int m_count = 0;

    const TfjsWeights::Tensor &tensor(const QString &name, const QList<int> &shape) const
    {
        const auto found = m_weights.constFind(name);
        if (found == m_weights.cend() || found->shape != shape)
            throw WrongShape(name.toStdString());
        return *found;
    }

    int add(const char *type, cv::dnn::LayerParams params, std::initializer_list<int> inputs)
    {
        params.type = type;
        params.name = type + std::to_string(++m_count);
        const int id = m_net.addLayer(params.name, params.type, params);
        int port = 0;
        for (const int input : inputs)
            m_net.connect(input, 0, id, port++);
        return id;
    }

    // A convolution, its bias and the per-channel scale and shift after it, folded into
    // one convolution: (w·x + b)·s + t = (s·w)·x + (s·b + t).
    int convolution(int input, Shape &shape, const QString &prefix, int kernel, int stride, bool samePadding, bool relu)
    {
        const int outputs = filtersOf(prefix, kernel, shape.channels);
        const TfjsWeights::Tensor &filters = tensor(prefix + QLatin1String("/conv/filters"), {kernel, kernel, shape.channels, outputs});
        const TfjsWeights::Tensor &bias = tensor(prefix + QLatin1String("/conv/bias"), {outputs});
        const TfjsWeights::Tensor &scale = tensor(prefix + QLatin1String("/scale/weights"), {outputs});
        const TfjsWeights::Tensor &shift = tensor(prefix + QLatin1String("/scale/biases"), {outputs});
        const int weightShape[] = {outputs, shape.channels, kernel, kernel};
        cv::Mat weights(4, weightShape, CV_32F);
        cv::Mat biases(1, outputs, CV_32F);
        // TensorFlow orders filters row, column, input, output; OpenCV output, input, row, column.
        auto *folded = weights.ptr<float>();
        for (int output = 0; output < outputs; ++output) {
            for (int channel = 0; channel < shape.channels; ++channel)
                for (int row = 0; row < kernel; ++row)
                    for (int column = 0; column < kernel; ++column)
                        *folded++ = filters.values[size_t(((row * kernel + column) * shape.channels + channel) * outputs + output)] * scale.values[size_t(output)];
            biases.at<float>(output) = bias.values[size_t(output)] * scale.values[size_t(output)] + shift.values[size_t(output)];
        }
        cv::dnn::LayerParams params;
        params.set("kernel_size", kernel);
        params.set("stride", stride);
        params.set("pad", samePadding ? kernel / 2 : 0);
        params.set("num_output", outputs);
        params.set("bias_term", true);
        params.blobs = {weights, biases};
        const int layer = add("Convolution", params, {input});
        shape = {samePadding ? shape.side : (shape.side - kernel) / stride + 1, outputs};
        return relu ? add("ReLU", {}, {layer}) : layer;
    }

    // The output channels of a convolution's filters; their other dimensions are checked
    // when the filters are read.
    int filtersOf(const QString &prefix, int kernel, int channels) const
    {
        const auto found = m_weights.constFind(prefix + QLatin1String("/conv/filters"));
        if (found == m_weights.cend() || found->shape.size() != 4 || found->shape.first(3) != QList<int>{kernel, kernel, channels})
            throw WrongShape(prefix.toStdString());
        return found->shape[3];
    }

    int pooling(int input, Shape &shape, const char *kind, int kernel)
    {
        cv::dnn::LayerParams params;
        params.set("pool", kind);
        params.set("kernel_size", kernel);
        params.set("stride", 2);
        params.set("pad", 0);
        params.set("ceil_mode", false);
        shape.side = (shape.side - kernel) / 2 + 1;
        return add("Pooling", params, {input});
    }

    // Zeros after the last of the channels, rows and columns.
    int zeroPadding(int input, int channels, int rowsAndColumns)
    {
        const int paddings[] = {0, 0, 0, channels, 0, rowsAndColumns, 0, rowsAndColumns};
        cv::dnn::LayerParams params;
        params.set("paddings", cv::dnn::DictValue::arrayInt(paddings, 8));
        params.set("value", 0);
        return add("Padding", params, {input});
    }

    int sumAndRelu(int first, int second)
    {
        cv::dnn::LayerParams sum;
        sum.set("operation", "sum");
        return add("ReLU", {}, {add("Eltwise", sum, {first, second})});
    }

    // The 7 × 7 convolution by steps of 2 and the 3 × 3 maximum by steps of 2.
    int stem()
    {
        const int convolved = convolution(0, m_input, QStringLiteral("conv32_down"), 7, 2, false, true);
        return pooling(convolved, m_input, "max", 3);
    }

    int residual(int input, const char *block)
    {
        const QString prefix = QLatin1String(block);
        Shape shape = m_input;
        const int first = convolution(input, shape, prefix + QLatin1String("/conv1"), 3, 1, true, true);
        const int second = convolution(first, shape, prefix + QLatin1String("/conv2"), 3, 1, true, false);
        if (shape.channels != m_input.channels)
            throw WrongShape(block);
        return sumAndRelu(input, second);
    }

    // Half the size: the convolutions by steps of 2 beside a 2 × 2 mean, whose extra
    // channels are zeros; where the convolution's output comes out a row and column
    // smaller than the mean's, it is filled with zeros.
    int residualDown(int input, const char *block)
    {
        const QString prefix = QLatin1String(block);
        Shape shape = m_input;
        const int first = convolution(input, shape, prefix + QLatin1String("/conv1"), 3, 2, false, true);
        int second = convolution(first, shape, prefix + QLatin1String("/conv2"), 3, 1, true, false);
        Shape pooledShape = m_input;
        int pooled = pooling(input, pooledShape, "ave", 2);
        const int missingChannels = shape.channels - pooledShape.channels;
        const int missingSide = pooledShape.side - shape.side;
        if ((missingChannels != 0 && missingChannels != pooledShape.channels) || missingSide < 0 || missingSide > 1)
            throw WrongShape(block);
        if (missingSide > 0)
            second = zeroPadding(second, 0, missingSide);
        if (missingChannels > 0)
            pooled = zeroPadding(pooled, missingChannels, 0);
        m_input = {pooledShape.side, shape.channels};
        return sumAndRelu(pooled, second);
    }

    void fullyConnected(int input)
    {
        const TfjsWeights::Tensor &matrix = tensor(QStringLiteral("fc"), {m_input.channels, embeddingWidth});
        // TensorFlow multiplies a row by the matrix; OpenCV the matrix's rows by a column.
        const cv::Mat rows = cv::Mat(m_input.channels, embeddingWidth, CV_32F, const_cast<float *>(matrix.values.data())).t();
        cv::dnn::LayerParams params;
        params.set("num_output", embeddingWidth);
        params.set("bias_term", false);
        params.set("axis", 1);
        params.blobs = {rows};
        add("InnerProduct", params, {input});
    }
};

cv::dnn::Net build(const TfjsWeights::Tensors &weights)
{
    SumLayer::useForSums();
    cv::dnn::Net net = Builder(weights).finish();
    net.setPreferableBackend(cv::dnn::DNN_BACKEND_OPENCV);
    return net;
}

// The weights, read once; none when they are missing or do not make the network.
const std::optional<TfjsWeights::Tensors> &weights()
{
    static const std::optional<TfjsWeights::Tensors> read = []() -> std::optional<TfjsWeights::Tensors> {
        const QString path = ModelFiles::find("KV_SFACE", manifestName);
        std::optional<TfjsWeights::Tensors> tensors = path.isEmpty() ? std::nullopt : TfjsWeights::read(path);
        if (!tensors) {
            qCInfo(embeddingLog) << "no face-embedding weights could be read: faces are not told apart" << path;
            return std::nullopt;
        }
        try {
            build(*tensors);
        } catch (const std::exception &error) {
            qCWarning(embeddingLog) << "the face-embedding weights do not make the network:" << error.what();
            return std::nullopt;
        }
        return tensors;
    }();
    return read;
}

// The network's output made unit length, less the centre of the cone.
QList<float> centred(const cv::Mat &output)
{
    const double length = cv::norm(output);
    QList<float> values(embeddingWidth);
    for (int index = 0; index < embeddingWidth; ++index)
        values[index] = float(length > 0 ? output.at<float>(index) / length : 0) - centre[index];
    return values;
}

// One network per thread: a network keeps its buffers between runs and is not shared.
cv::dnn::Net *network()
{
    thread_local std::optional<cv::dnn::Net> own;
    if (!own && weights())
        own = build(*weights());
    return own ? &*own : nullptr;
}

} // namespace

bool available()
{
    return weights().has_value();
}

std::optional<QList<float>> embedding(const QImage &aligned)
{
    return embeddings({aligned}).value(0);
}

QList<std::optional<QList<float>>> embeddings(const QList<QImage> &aligned)
{
    QList<std::optional<QList<float>>> results(aligned.size());
    // Faces of the wrong size have none; the others go through the network together, a
    // few at a time.
    QList<int> positions;
    for (int index = 0; index < int(aligned.size()); ++index) {
        if (aligned[index].width() == inputSide && aligned[index].height() == inputSide)
            positions.append(index);
    }
    try {
        cv::dnn::Net *net = network();
        if (!net)
            return results;
        for (int first = 0; first < int(positions.size()); first += facesPerRun) {
            const QList<int> run = positions.mid(first, facesPerRun);
            QList<QImage> converted;
            std::vector<cv::Mat> faces;
            for (const int position : run) {
                converted.append(aligned[position].convertToFormat(QImage::Format_RGB888));
                const QImage &rgb = converted.last();
                faces.emplace_back(rgb.height(), rgb.width(), CV_8UC3, const_cast<uchar *>(rgb.constBits()), size_t(rgb.bytesPerLine()));
            }
            net->setInput(cv::dnn::blobFromImages(faces, 1.0 / 255, cv::Size(), meanColour, false, false), "face");
            const cv::Mat output = net->forward();
            if (output.total() != faces.size() * embeddingWidth)
                return results;
            const cv::Mat rows = output.reshape(1, int(faces.size()));
            for (int face = 0; face < int(run.size()); ++face)
                results[run[face]] = centred(rows.row(face));
        }
    } catch (const std::exception &error) {
        qCWarning(embeddingLog) << "the face-embedding network failed:" << error.what();
    }
    return results;
}

} // namespace FaceEmbeddingNetwork

extern "C" bool korveloFaceEmbeddingAvailable()
{
    return FaceEmbeddingNetwork::available();
}

extern "C" std::optional<QList<float>> korveloFaceEmbedding(const QImage &aligned)
{
    return FaceEmbeddingNetwork::embedding(aligned);
}

extern "C" QList<std::optional<QList<float>>> korveloFaceEmbeddings(const QList<QImage> &aligned)
{
    return FaceEmbeddingNetwork::embeddings(aligned);
}
