#include "KorveloCore/Analysis/Engines/FaceEmbeddingNetwork.h"

#include "KorveloCore/Analysis/Engines/ModelFiles.h"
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
    if (aligned.width() != inputSide || aligned.height() != inputSide)
        return std::nullopt;
    try {
        cv::dnn::Net *net = network();
        if (!net)
            return std::nullopt;
        const QImage rgb = aligned.convertToFormat(QImage::Format_RGB888);
        const cv::Mat pixels(rgb.height(), rgb.width(), CV_8UC3, const_cast<uchar *>(rgb.constBits()), size_t(rgb.bytesPerLine()));
        net->setInput(cv::dnn::blobFromImage(pixels, 1.0 / 255, cv::Size(), meanColour, false, false), "face");
        const cv::Mat output = net->forward();
        if (int(output.total()) != embeddingWidth)
            return std::nullopt;
        const auto *values = output.ptr<float>();
        return QList<float>(values, values + embeddingWidth);
    } catch (const std::exception &error) {
        qCWarning(embeddingLog) << "the face-embedding network failed:" << error.what();
        return std::nullopt;
    }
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
