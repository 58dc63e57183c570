#pragma once

#include <opencv2/dnn.hpp>
#include <opencv2/dnn/all_layers.hpp>

#include <vector>

// A layer of OpenCV's DNN, inside the analysis module (LazyModule), that runs its own loop
// where OpenCV 4.6's is slow, and hands every case its loop does not take to OpenCV's own
// layer of the same type, made from the same parameters. A ReLU after it is fused when it
// is a plain one (no slope below zero), in both paths alike.
class DelegatingLayer : public cv::dnn::Layer
{
public:
    DelegatingLayer(const cv::dnn::LayerParams &params, cv::Ptr<cv::dnn::Layer> general);

    bool getMemoryShapes(const std::vector<cv::dnn::MatShape> &inputs, int requiredOutputs, std::vector<cv::dnn::MatShape> &outputs,
                         std::vector<cv::dnn::MatShape> &internals) const override;
    void finalize(cv::InputArrayOfArrays inputs, cv::OutputArrayOfArrays outputs) override;
    bool setActivation(const cv::Ptr<cv::dnn::ActivationLayer> &activation) override;
    void forward(cv::InputArrayOfArrays inputs, cv::OutputArrayOfArrays outputs, cv::OutputArrayOfArrays internals) override;

protected:
    // Whether the layer's own loop takes these inputs (shapes known, OpenCV's layer
    // finalized, before any run).
    virtual bool takes(const std::vector<cv::Mat> &inputs) const = 0;
    // The own loop: the output from the inputs, with the ReLU when `relu()`.
    virtual void run(const std::vector<cv::Mat> &inputs, cv::Mat &output) const = 0;

    bool relu() const { return m_relu; }

private:
    cv::Ptr<cv::dnn::Layer> m_general;
    bool m_own = false;
    bool m_relu = false;
};
