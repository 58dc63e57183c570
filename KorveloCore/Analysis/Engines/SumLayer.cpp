#include "KorveloCore/Analysis/Engines/SumLayer.h"

#include "KorveloCore/Analysis/Engines/DelegatingLayer.h"

#include <opencv2/core/hal/intrin.hpp>

#include <algorithm>

namespace SumLayer {

namespace {

class Layer : public DelegatingLayer
{
public:
    explicit Layer(const cv::dnn::LayerParams &params)
        : DelegatingLayer(params, cv::dnn::EltwiseLayer::create(params))
    {
    }

    // Sums with weights, products, maxima and the rest are OpenCV's alone.
    static cv::Ptr<cv::dnn::Layer> create(cv::dnn::LayerParams &params)
    {
        const bool plainSum = !params.has("coeff") && !params.has("output_channels_mode")
                              && (!params.has("operation") || params.get<cv::String>("operation") == "sum");
        if (!plainSum)
            return cv::dnn::EltwiseLayer::create(params);
        return cv::makePtr<Layer>(params);
    }

    bool getMemoryShapes(const std::vector<cv::dnn::MatShape> &inputs, int requiredOutputs, std::vector<cv::dnn::MatShape> &outputs,
                         std::vector<cv::dnn::MatShape> &internals) const override
    {
        const bool sameShapes = inputs.size() >= 2 && std::all_of(inputs.begin(), inputs.end(), [&](const cv::dnn::MatShape &shape) { return shape == inputs.front(); });
        if (!sameShapes)
            return DelegatingLayer::getMemoryShapes(inputs, requiredOutputs, outputs, internals);
        outputs.assign(1, inputs.front());
        // Written over its first input, where that input has no other reader left: a
        // residual block's input is read by its convolutions first.
        return true;
    }

protected:
    bool takes(const std::vector<cv::Mat> &inputs) const override
    {
        return inputs.size() >= 2 && std::all_of(inputs.begin(), inputs.end(), [&](const cv::Mat &input) {
                   return input.size == inputs.front().size && input.type() == CV_32F && input.isContinuous();
               });
    }

    void run(const std::vector<cv::Mat> &inputs, cv::Mat &output) const override
    {
        float *sum = output.ptr<float>();
        const float *first = inputs.front().ptr<float>();
        for (size_t next = 1; next < inputs.size(); ++next) {
            add(first, inputs[next].ptr<float>(), sum, output.total(), relu() && next + 1 == inputs.size());
            first = sum;
        }
    }

private:
    // The sum may be written over either input: each value is read before it is written.
    static void add(const float *first, const float *second, float *sum, size_t count, bool relu)
    {
        size_t index = 0;
#if CV_SIMD
        const cv::v_float32 zero = cv::vx_setzero_f32();
        constexpr size_t lanes = cv::v_float32::nlanes;
        for (; index + lanes <= count; index += lanes) {
            const cv::v_float32 value = cv::vx_load(first + index) + cv::vx_load(second + index);
            cv::v_store(sum + index, relu ? cv::v_max(value, zero) : value);
        }
#endif
        for (; index < count; ++index) {
            const float value = first[index] + second[index];
            sum[index] = relu ? std::max(value, 0.0F) : value;
        }
    }
};

} // namespace

void useForSums()
{
    // OpenCV makes a type's layers with the last maker registered for its name.
    static const bool registered = [] {
        cv::dnn::LayerFactory::registerLayer("Eltwise", Layer::create);
        return true;
    }();
    (void)registered;
}

} // namespace SumLayer
