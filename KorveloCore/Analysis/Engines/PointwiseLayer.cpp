#include "KorveloCore/Analysis/Engines/PointwiseLayer.h"

#include "KorveloCore/Analysis/Engines/BlasProducts.h"
#include "KorveloCore/Analysis/Engines/DelegatingLayer.h"

#include <opencv2/core/utility.hpp>

#include <algorithm>

namespace PointwiseLayer {

namespace {

// The fewest pixels a thread multiplies at a time. Each BLAS product takes a lock that
// detectors on several threads contend for, so products are few and large.
constexpr int fewestPixelsAThread = 4096;

bool all(const std::vector<size_t> &values, size_t value)
{
    return std::all_of(values.begin(), values.end(), [&](size_t each) { return each == value; });
}

class Layer : public DelegatingLayer
{
public:
    Layer(const cv::dnn::LayerParams &params, const cv::Ptr<cv::dnn::BaseConvolutionLayer> &convolution)
        : DelegatingLayer(params, convolution)
        , m_convolution(convolution)
    {
    }

    // Convolutions whose weights are not a 1 × 1 kernel the network holds are OpenCV's alone.
    static cv::Ptr<cv::dnn::Layer> create(cv::dnn::LayerParams &params)
    {
        const bool pointwise = !params.blobs.empty() && params.blobs[0].dims == 4 && params.blobs[0].type() == CV_32F
                               && params.blobs[0].size[2] == 1 && params.blobs[0].size[3] == 1;
        if (!pointwise)
            return cv::dnn::ConvolutionLayer::create(params);
        return cv::makePtr<Layer>(params, cv::dnn::ConvolutionLayer::create(params));
    }

protected:
    // Stride, dilation and padding as OpenCV's layer reads them from the parameters,
    // padding after any "same" or "valid" mode is applied.
    bool takes(const std::vector<cv::Mat> &inputs) const override
    {
        if (inputs.size() != 1 || inputs[0].dims != 4 || inputs[0].type() != CV_32F || !inputs[0].isContinuous() || inputs[0].size[1] != blobs[0].size[1])
            return false;
        if (blobs.size() > 1 && (blobs[1].total() != size_t(outputChannels()) || blobs[1].type() != CV_32F))
            return false;
        return all(m_convolution->strides, 1) && all(m_convolution->dilations, 1) && all(m_convolution->pads_begin, 0) && all(m_convolution->pads_end, 0);
    }

    // For each picture of the batch, block of pixels by block: every output channel starts
    // at its bias, the weights (outputs × inputs) times the input's channels (inputs ×
    // pixels) are added. A block a thread: the blocks are spread over OpenCV's threads as
    // its own convolutions are.
    void run(const std::vector<cv::Mat> &inputs, cv::Mat &output) const override
    {
        const cv::Mat &input = inputs.front();
        const int pixels = input.size[2] * input.size[3];
        const int channels = input.size[1];
        const int outputs = outputChannels();
        const int blocks = std::clamp(pixels / fewestPixelsAThread, 1, cv::getNumThreads());
        const int columns = (pixels + blocks - 1) / blocks;
        cv::parallel_for_(cv::Range(0, input.size[0] * blocks), [&](const cv::Range &range) {
            for (int job = range.start; job < range.end; ++job) {
                const int picture = job / blocks;
                const int first = job % blocks * columns;
                const int count = std::min(columns, pixels - first);
                cv::Mat block(outputs, count, CV_32F, output.ptr<float>(picture) + first, size_t(pixels) * sizeof(float));
                for (int channel = 0; channel < outputs; ++channel)
                    block.row(channel).setTo(blobs.size() > 1 ? blobs[1].ptr<float>()[channel] : 0.0F);
                BlasProducts::accumulate(outputs, count, channels, blobs[0].ptr<float>(), input.ptr<float>(picture) + first, pixels, block.ptr<float>(), pixels);
                if (relu())
                    cv::max(block, 0.0, block);
            }
        });
    }

private:
    // OpenCV's layer, which this one hands over to, read for the convolution's geometry.
    cv::Ptr<cv::dnn::BaseConvolutionLayer> m_convolution;

    int outputChannels() const { return blobs[0].size[0]; }
};

} // namespace

void useForPointwiseConvolutions()
{
    // OpenCV makes a type's layers with the last maker registered for its name.
    static const bool registered = [] {
        cv::dnn::LayerFactory::registerLayer("Convolution", Layer::create);
        return true;
    }();
    (void)registered;
}

} // namespace PointwiseLayer
