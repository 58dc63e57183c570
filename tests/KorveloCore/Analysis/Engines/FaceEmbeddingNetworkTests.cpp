/*
 * Embeds two faces of one photo twice, once with the module's korveloFaceEmbedding and once with a
 * double-precision forward pass, and compares the two. Reference fills a Map from a square RGB
 * crop and passes it through conv, pool, residual and residualDown, each returning a new Map; the
 * convolutions find their weights by layer name in one shared table. Its raw outputs go through
 * unit before the comparison. The test skips when a network, the weights or the photo is absent.
 */
#include "KorveloCore/Analysis/Engines/TfjsWeights.h"
#include "KorveloCore/Analysis/FaceDetector.h"
#include "KorveloCore/Analysis/FaceID.h"
#include "Platform/Process/LazyModule.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cmath>

// The network built in OpenCV against a plain reading of the same weights: every layer
// written out as loops over pixels, channels and filter taps, the way the network's own
// definition states it.

namespace {

// Height × width × channels, channels varying fastest.
struct Map
{
    int side = 0;
    int channels = 0;
    std::vector<double> values;

    // No bounds check, so callers keep all three in range. With side 4 and 3 channels, y 1, x 2, c
    // 1 is value (4 + 2) × 3 + 1 = 19.
    double at(int y, int x, int c) const { return values[size_t((y * side + x) * channels + c)]; }
};

class Reference
{
public:
    explicit Reference(TfjsWeights::Tensors weights)
        : m_weights(std::move(weights))
    {
    }

    std::vector<double> embedding(const QImage &aligned) const
    {
        const QImage rgb = aligned.convertToFormat(QImage::Format_RGB888);
        // Means in red, green, blue order, as Format_RGB888 lays out its bytes. Pixels are read by
        // scan line because QImage pads rows to four bytes: 150 pixels take 450 bytes, but the
        // next row starts at 452.
        const double mean[] = {122.782, 117.001, 104.298};
        Map x{rgb.width(), 3, {}};
        for (int y = 0; y < rgb.height(); ++y)
            for (int column = 0; column < rgb.width(); ++column)
                for (int c = 0; c < 3; ++c)
                    x.values.push_back((rgb.constScanLine(y)[3 * column + c] - mean[c]) / 255);
        // A crop of 150 gives (150 - 7) / 2 + 1 = 72 with seven-tap filters, then 35 after the
        // pool. The four halving blocks bring it to 17, 8, 4 and 2.
        x = pool(conv(x, "conv32_down", 2, false, true), 3, true);
        for (const char *block : {"conv32_1", "conv32_2", "conv32_3"})
            x = residual(x, block);
        x = residualDown(x, "conv64_down");
        for (const char *block : {"conv64_1", "conv64_2", "conv64_3"})
            x = residual(x, block);
        x = residualDown(x, "conv128_down");
        for (const char *block : {"conv128_1", "conv128_2"})
            x = residual(x, block);
        x = residualDown(x, "conv256_down");
        for (const char *block : {"conv256_1", "conv256_2"})
            x = residual(x, block);
        x = residualDown(x, "conv256_down_out");
        const TfjsWeights::Tensor &fc = tensor("fc");
        const int outputs = fc.shape[1];
        std::vector<double> result(size_t(outputs), 0.0);
        // Each channel's mean over the map feeds one row of fc, whose values run by channel, then
        // output. No bias is added, and the result is not yet of unit length.
        for (int c = 0; c < x.channels; ++c) {
            double sum = 0;
            for (int y = 0; y < x.side; ++y)
                for (int column = 0; column < x.side; ++column)
                    sum += x.at(y, column, c);
            for (int o = 0; o < outputs; ++o)
                result[size_t(o)] += sum / (x.side * x.side) * fc.values[size_t(c * outputs + o)];
        }
        return result;
    }

private:
    TfjsWeights::Tensors m_weights;

    const TfjsWeights::Tensor &tensor(const std::string &name) const { return *m_weights.constFind(QString::fromStdString(name)); }

    // Convolution, its bias, then the per-channel scale and shift.
    Map conv(const Map &x, const std::string &prefix, int stride, bool same, bool relu) const
    {
        const TfjsWeights::Tensor &filters = tensor(prefix + "/conv/filters");
        const auto &bias = tensor(prefix + "/conv/bias").values;
        const auto &scale = tensor(prefix + "/scale/weights").values;
        const auto &shift = tensor(prefix + "/scale/biases").values;
        const int k = filters.shape[0];
        const int outputs = filters.shape[3];
        // Same-size convolutions are called with stride 1, where half the filter on each side
        // keeps the map's side for an odd k. Without padding, the division drops leftover pixels.
        const int pad = same ? k / 2 : 0;
        Map out{same ? x.side : (x.side - k) / stride + 1, outputs, {}};
        out.values.assign(size_t(out.side * out.side * outputs), 0.0);
        for (int y = 0; y < out.side; ++y)
            for (int column = 0; column < out.side; ++column) {
                double *sums = &out.values[size_t((y * out.side + column) * outputs)];
                for (int i = 0; i < k; ++i)
                    for (int j = 0; j < k; ++j) {
                        const int sy = y * stride + i - pad;
                        const int sx = column * stride + j - pad;
                        // A tap outside the map adds nothing, which equals padding with zeros.
                        if (sy < 0 || sx < 0 || sy >= x.side || sx >= x.side)
                            continue;
                        for (int c = 0; c < x.channels; ++c) {
                            const double input = x.at(sy, sx, c);
                            // Filters are laid out by row, column, input channel and output
                            // channel, the last fastest, so one pointer serves every output.
                            const float *tap = &filters.values[size_t(((i * k + j) * x.channels + c) * outputs)];
                            for (int o = 0; o < outputs; ++o)
                                sums[o] += input * tap[o];
                        }
                    }
                for (int o = 0; o < outputs; ++o) {
                    // The bias goes in before the scale. A sum of 2 with bias 1, scale 0.5 and
                    // shift -2 gives -0.5, which relu turns into 0.
                    const double value = (sums[o] + bias[size_t(o)]) * scale[size_t(o)] + shift[size_t(o)];
                    sums[o] = relu ? std::max(0.0, value) : value;
                }
            }
        return out;
    }

    static Map pool(const Map &x, int k, bool maximum)
    {
        // Windows move by 2 with no padding. A side of 72 with k 3 gives 35, whose last window
        // reads rows 68 to 70 and leaves row 71 out.
        Map out{(x.side - k) / 2 + 1, x.channels, {}};
        for (int y = 0; y < out.side; ++y)
            for (int column = 0; column < out.side; ++column)
                for (int c = 0; c < x.channels; ++c) {
                    double value = maximum ? -1e300 : 0;
                    for (int i = 0; i < k; ++i)
                        for (int j = 0; j < k; ++j)
                            value = maximum ? std::max(value, x.at(2 * y + i, 2 * column + j, c)) : value + x.at(2 * y + i, 2 * column + j, c) / (k * k);
                    out.values.push_back(value);
                }
        return out;
    }

    Map residual(const Map &x, const std::string &block) const
    {
        // Stride 1 and padding keep the side, so both maps line up value by value as long as the
        // channel counts match. The second convolution skips relu because the clamp comes after
        // the addition.
        Map out = conv(conv(x, block + "/conv1", 1, true, true), block + "/conv2", 1, true, false);
        for (size_t index = 0; index < out.values.size(); ++index)
            out.values[index] = std::max(0.0, out.values[index] + x.values[index]);
        return out;
    }

    // Beside the halving convolutions, the 2 × 2 mean with zeros for the extra channels; the
    // convolutions' output is widened with zeros to the mean's size.
    Map residualDown(const Map &x, const std::string &block) const
    {
        const Map convolved = conv(conv(x, block + "/conv1", 2, false, true), block + "/conv2", 1, true, false);
        const Map pooled = pool(x, 2, false);
        // From a side of 8 the mean's side is 4, while a three-tap convolution gives (8 - 3) / 2 +
        // 1 = 3, so the last row and column hold the mean alone.
        Map out{pooled.side, convolved.channels, {}};
        for (int y = 0; y < out.side; ++y)
            for (int column = 0; column < out.side; ++column)
                for (int c = 0; c < out.channels; ++c) {
                    const double mean = c < pooled.channels ? pooled.at(y, column, c) : 0;
                    const double main = y < convolved.side && column < convolved.side ? convolved.at(y, column, c) : 0;
                    out.values.push_back(std::max(0.0, mean + main));
                }
        return out;
    }
};

// Scales to length 1, so 3 and 4 become 0.6 and 0.8. The values must not all be zero, or the
// division has no result.
std::vector<double> unit(std::vector<double> values)
{
    double squares = 0;
    for (const double value : values)
        squares += value * value;
    for (double &value : values)
        value /= std::sqrt(squares);
    return values;
}

} // namespace

TEST(FaceEmbeddingNetwork, AgreesWithAPlainReadingOfItsWeights)
{
    const std::optional<TfjsWeights::Tensors> weights =
        TfjsWeights::read(QStringLiteral(KORVELO_FACE_SAMPLES "/../face_recognition_model-weights_manifest.json"));
    const QImage photo(QStringLiteral(KORVELO_FACE_SAMPLES "/sample1.jpg"));
    const auto network = LazyModule::function<std::optional<QList<float>>(const QImage &)>("korvelo-analysis", "korveloFaceEmbedding");
    if (!weights || photo.isNull() || !FaceDetector::available() || !FaceID::available() || !network)
        GTEST_SKIP() << "the face networks or the face samples are not installed (scripts/install-deps.sh)";
    const QList<FaceDetector::Face> faces = FaceDetector::find(photo, FaceDetector::minimumScore);
    ASSERT_GE(faces.size(), 2);
    const Reference reference(*weights);
    // The network gives unit outputs less a fixed centre, which cancels in a difference.
    std::vector<std::vector<double>> expected;
    std::vector<QList<float>> actual;
    for (int face = 0; face < 2; ++face) {
        QList<QPointF> points;
        // The detector counts y from the top and FaceID::aligned from the bottom, so 0.3 becomes
        // 0.7.
        for (const QPointF &point : faces[face].points)
            points.append(QPointF(point.x(), 1 - point.y()));
        const QImage aligned = FaceID::aligned(photo, points, 150);
        expected.push_back(unit(reference.embedding(aligned)));
        const std::optional<QList<float>> output = network(aligned);
        ASSERT_TRUE(output.has_value());
        ASSERT_EQ(output->size(), 128);
        actual.push_back(*output);
    }
    double apart = 0;
    for (int index = 0; index < 128; ++index) {
        const double expectedDifference = expected[0][size_t(index)] - expected[1][size_t(index)];
        EXPECT_NEAR(actual[0][index] - actual[1][index], expectedDifference, 1e-4) << index;
        apart += expectedDifference * expectedDifference;
    }
    // Were both faces to embed alike, every difference would be near zero and the loop above would
    // pass without showing much.
    EXPECT_GT(std::sqrt(apart), 0.1) << "two people's faces differ";
}
