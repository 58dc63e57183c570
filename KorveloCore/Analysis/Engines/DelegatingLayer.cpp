/*
 * Switches one layer between two implementations: finalize() stores the answer of takes(), and
 * forward() follows it until the next finalize(). Shapes and scratch buffers are those OpenCV's
 * layer asks for, whichever path runs. A fused ReLU is noted here for run() and held by OpenCV's
 * layer too.
 */
#include "KorveloCore/Analysis/Engines/DelegatingLayer.h"

DelegatingLayer::DelegatingLayer(const cv::dnn::LayerParams &params, cv::Ptr<cv::dnn::Layer> general)
    : cv::dnn::Layer(params)
    , m_general(std::move(general))
{
}

bool DelegatingLayer::getMemoryShapes(const std::vector<cv::dnn::MatShape> &inputs, int requiredOutputs, std::vector<cv::dnn::MatShape> &outputs,
                                      std::vector<cv::dnn::MatShape> &internals) const
{
    return m_general->getMemoryShapes(inputs, requiredOutputs, outputs, internals);
}

void DelegatingLayer::finalize(cv::InputArrayOfArrays inputs, cv::OutputArrayOfArrays outputs)
{
    std::vector<cv::Mat> matrices;
    inputs.getMatVector(matrices);
    m_general->finalize(inputs, outputs);
    m_own = takes(matrices);
}

// Given to OpenCV's layer too, so either path applies it exactly once; anything but a plain
// ReLU stays a layer of its own.
bool DelegatingLayer::setActivation(const cv::Ptr<cv::dnn::ActivationLayer> &activation)
{
    const cv::Ptr<cv::dnn::ReLULayer> relu = activation.dynamicCast<cv::dnn::ReLULayer>();
    // OpenCV's layer is asked last, so a sloped ReLU never reaches it, and its refusal leaves
    // m_relu unset.
    if (!relu || relu->negativeSlope != 0 || !m_general->setActivation(activation))
        return false;
    m_relu = true;
    return true;
}

void DelegatingLayer::forward(cv::InputArrayOfArrays inputs, cv::OutputArrayOfArrays outputs, cv::OutputArrayOfArrays internals)
{
    if (!m_own) {
        m_general->forward(inputs, outputs, internals);
        return;
    }
    std::vector<cv::Mat> in, out;
    inputs.getMatVector(in);
    // These headers share the output buffers' memory, so run() must write in place, not
    // reallocate.
    outputs.getMatVector(out);
    run(in, out.front());
}
