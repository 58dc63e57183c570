#include "KorveloCore/Analysis/Engines/SumLayer.h"

#include "KorveloCore/Analysis/Engines/DelegatingLayer.h"

#include <opencv2/core/hal/intrin.hpp>
#include <opencv2/core/utility.hpp>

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

protected:
    bool takes(const std::vector<cv::Mat> &inputs) const override
    {
        return inputs.size() >= 2 && std::all_of(inputs.begin(), inputs.end(), [&](const cv::Mat &input) {
                   return input.size == inputs.front().size && input.type() == CV_32F && input.isContinuous();
               });
    }

    // Stripe by stripe over OpenCV's threads, as its own layer spreads a sum.
    void run(const std::vector<cv::Mat> &inputs, cv::Mat &output) const override
    {
        const size_t count = output.total();
        const int stripes = int((count + stripe - 1) / stripe);
        cv::parallel_for_(cv::Range(0, stripes), [&](const cv::Range &range) {
            const size_t begin = size_t(range.start) * stripe;
            const size_t length = std::min(count, size_t(range.end) * stripe) - begin;
            float *sum = output.ptr<float>() + begin;
            const float *first = inputs.front().ptr<float>() + begin;
            for (size_t next = 1; next < inputs.size(); ++next) {
                add(first, inputs[next].ptr<float>() + begin, sum, length, relu() && next + 1 == inputs.size());
                first = sum;
            }
        });
    }

private:
    // Values a thread adds at a time.
    static constexpr size_t stripe = 1 << 16;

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
