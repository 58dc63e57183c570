/*
 * Builds networks of one layer, runs them through OpenCV and compares the output with sums written
 * out by hand. Each row of a table gives the shapes and settings; random inputs are made from
 * them, run returns the network's output, and the largest difference from the expected values must
 * stay under a small bound. The project's layers run under OpenCV's own type names, "Eltwise" and
 * "Convolution", so run has to put them in place before it adds a layer.
 */
#include "KorveloCore/Analysis/Engines/PointwiseLayer.h"
#include "KorveloCore/Analysis/Engines/SumLayer.h"

#include <gtest/gtest.h>
#include <opencv2/dnn.hpp>

#include <string>
#include <vector>

// The networks' own sum and 1 × 1 convolution layers against plain loops over the values,
// in the cases they run themselves and in those they hand back to OpenCV's layers.

namespace {

// Values from -1 to 1, so a ReLU has something to cut.
cv::Mat values(std::vector<int> shape, cv::RNG &random)
{
    // The shapes used for inputs are batch, channels, height, width, and the expected values index
    // the data in that order.
    cv::Mat made(int(shape.size()), shape.data(), CV_32F);
    // Each call moves the generator on, so inputs differ from one another, yet the fixed seeds
    // repeat them from run to run.
    random.fill(made, cv::RNG::UNIFORM, -1, 1);
    return made;
}

// The output of a network of one layer, given its inputs, followed by a ReLU when asked.
cv::Mat run(const std::string &type, cv::dnn::LayerParams params, const std::vector<cv::Mat> &inputs, bool relu)
{
    SumLayer::useForSums();
    PointwiseLayer::useForPointwiseConvolutions();
    cv::dnn::Net net;
    std::vector<cv::String> names;
    for (size_t index = 0; index < inputs.size(); ++index)
        names.push_back("input" + std::to_string(index));
    net.setInputsNames(names);
    const int layer = net.addLayer("tested", type, params);
    // Layer 0 is the network's input layer, and its output number equals the position in names, so
    // input 1 reaches the tested layer as its second input.
    for (int index = 0; index < int(inputs.size()); ++index)
        net.connect(0, index, layer, index);
    if (relu) {
        cv::dnn::LayerParams plain;
        // Added as a layer of its own. OpenCV can fuse an activation into the layer before it, so
        // these rows also reach a layer's handling of a fused ReLU.
        net.addLayerToPrev("relu", "ReLU", plain);
    }
    // Fixes the backend, so the result does not depend on which one OpenCV would prefer on the
    // machine.
    net.setPreferableBackend(cv::dnn::DNN_BACKEND_OPENCV);
    for (size_t index = 0; index < inputs.size(); ++index)
        net.setInput(inputs[index], names[index]);
    // The output may share memory with the network, which ends with this function, so a copy goes
    // back.
    return net.forward().clone();
}

float relu(float value, bool apply)
{
    return apply && value < 0 ? 0.0F : value;
}

double largestDifference(const cv::Mat &first, const cv::Mat &second)
{
    // A wrong number of values gives a difference far over either bound. Only the totals are
    // compared, so the same number of values in another shape would pass here.
    if (first.total() != second.total())
        return 1e9;
    // Both are flattened to one row, so 1 × 24 × 18 × 14 becomes 6048 values, and the norm is the
    // largest absolute difference among them.
    return cv::norm(first.reshape(1, 1), second.reshape(1, 1), cv::NORM_INF);
}

} // namespace

TEST(SumLayer, AddsEveryInputAndCutsBelowZeroOnlyWithAReLU)
{
    const struct
    {
        const char *name;
        std::vector<std::vector<int>> shapes;
        std::vector<float> weights; // none: a plain sum
        bool relu;
        const char *channels = nullptr; // how OpenCV adds inputs of other channel counts
    } rows[] = {
        {"two inputs with a ReLU", {{1, 24, 17, 13}, {1, 24, 17, 13}}, {}, true},
        {"three inputs, a batch of two", {{2, 8, 5, 7}, {2, 8, 5, 7}, {2, 8, 5, 7}}, {}, false},
        {"a size the vector loop does not divide", {{1, 3, 1, 3}, {1, 3, 1, 3}}, {}, true},
        {"a weighted difference, OpenCV's", {{1, 4, 6, 6}, {1, 4, 6, 6}}, {1, -1}, true},
        {"fewer channels in the second, OpenCV's", {{1, 4, 3, 3}, {1, 2, 3, 3}}, {}, false, "input_0"},
    };
    cv::RNG random(7);
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<cv::Mat> inputs;
        for (const std::vector<int> &shape : row.shapes)
            inputs.push_back(values(shape, random));
        cv::dnn::LayerParams params;
        params.set("operation", "sum");
        // Set only when a row asks for it, which leaves OpenCV's default in force elsewhere; the
        // weights below work the same way.
        if (row.channels)
            params.set("output_channels_mode", row.channels);
        if (!row.weights.empty())
            params.set("coeff", cv::dnn::DictValue::arrayReal(row.weights.data(), int(row.weights.size())));
        const cv::Mat output = run("Eltwise", params, inputs, row.relu);
        // Inputs with fewer channels add to the first input's leading channels.
        cv::Mat expected = inputs[0].clone();
        auto *sum = expected.ptr<float>();
        const int pixels = row.shapes[0][2] * row.shapes[0][3];
        for (size_t input = 1; input < inputs.size(); ++input) {
            // An input's own channel count limits the loop: with 2 channels of 3 × 3 against 4,
            // only the first 18 of 36 values change.
            const int channels = row.shapes[input][1];
            // The first input's weight is not applied, because expected starts as a plain copy of
            // that input; a weighted row therefore needs 1 as its first weight.
            const float weight = row.weights.empty() ? 1.0F : row.weights[input];
            // Pictures in the sum lie a full first input apart: for 8 channels of 5 × 7 the second
            // begins at value 280.
            for (int picture = 0; picture < row.shapes[0][0]; ++picture)
                for (int at = 0; at < channels * pixels; ++at)
                    sum[size_t(picture) * row.shapes[0][1] * pixels + at] += weight * inputs[input].ptr<float>(picture)[at];
        }
        // The cut comes after the whole sum. Cutting on the way would turn -0.8 and then 0.5 into
        // 0.5 instead of 0.
        for (size_t at = 0; at < expected.total(); ++at)
            sum[at] = relu(sum[at], row.relu);
        EXPECT_LT(largestDifference(output, expected), 1e-6);
    }
}

TEST(PointwiseLayer, WeighsTheChannelsOfEachPixelAsOpenCVReadsTheConvolution)
{
    const struct
    {
        const char *name;
        std::vector<int> input;
        int outputs;
        bool bias;
        int stride;
        int pad;
        bool relu;
    } rows[] = {
        {"24 channels to 24 with a bias", {1, 24, 18, 14}, 24, true, 1, 0, false},
        {"with a ReLU, a batch of two", {2, 5, 9, 4}, 7, true, 1, 0, true},
        {"no bias", {1, 3, 5, 5}, 2, false, 1, 0, false},
        {"by steps of two, OpenCV's", {1, 4, 8, 6}, 3, true, 2, 0, true},
        {"padded, OpenCV's", {1, 4, 5, 5}, 3, true, 1, 1, false},
    };
    cv::RNG random(11);
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const int channels = row.input[1];
        const cv::Mat input = values(row.input, random);
        // One weight per pair of output and input channel, stored output by output: with 24
        // channels, output 2 and channel 3 is value 2 × 24 + 3 = 51.
        const cv::Mat weights = values({row.outputs, channels, 1, 1}, random);
        // Made even for rows without a bias, where it is simply left out of the blobs.
        const cv::Mat bias = values({1, row.outputs}, random);
        cv::dnn::LayerParams params;
        params.set("kernel_size", 1);
        params.set("stride", row.stride);
        params.set("pad", row.pad);
        params.set("num_output", row.outputs);
        params.set("bias_term", row.bias);
        // The convolution reads its blobs by position, weights first and bias second, and their
        // number has to agree with bias_term.
        params.blobs = row.bias ? std::vector<cv::Mat>{weights, bias} : std::vector<cv::Mat>{weights};
        const cv::Mat output = run("Convolution", params, {input}, row.relu);
        // The usual output size for a kernel of 1: 8 rows by steps of 2 give (8 - 1) / 2 + 1 = 4,
        // and 5 rows padded by 1 give 7.
        const int height = (row.input[2] + 2 * row.pad - 1) / row.stride + 1;
        const int width = (row.input[3] + 2 * row.pad - 1) / row.stride + 1;
        const int shape[] = {row.input[0], row.outputs, height, width};
        cv::Mat expected(4, shape, CV_32F);
        for (int picture = 0; picture < row.input[0]; ++picture)
            for (int out = 0; out < row.outputs; ++out)
                for (int y = 0; y < height; ++y)
                    for (int x = 0; x < width; ++x) {
                        // Maps an output row back to the input; with a pad of 1, output row 0
                        // reads input row -1, which lies in the padding.
                        const int inY = y * row.stride - row.pad;
                        const int inX = x * row.stride - row.pad;
                        float sum = row.bias ? bias.ptr<float>()[out] : 0.0F;
                        // Padding counts as zeros, so an output pixel that falls there is the bias
                        // alone.
                        if (inY >= 0 && inY < row.input[2] && inX >= 0 && inX < row.input[3])
                            for (int channel = 0; channel < channels; ++channel)
                                sum += weights.ptr<float>()[out * channels + channel] * input.at<float>(std::vector<int>{picture, channel, inY, inX}.data());
                        expected.at<float>(std::vector<int>{picture, out, y, x}.data()) = relu(sum, row.relu);
                    }
        // The bound is looser than for the sums because up to 24 rounded products are added for
        // each value.
        EXPECT_LT(largestDifference(output, expected), 1e-5);
    }
}
