/*
 * Reduces a picture to 69 floats: 63 for the coarse arrangement of light and dark, then 6 for
 * colour. The picture is converted once to an RGB matrix that both append steps read, and the
 * order of those two calls fixes the position of each value in the list.
 */
#include "KorveloCore/Analysis/OpenCV/OpenCVFeatures.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>

namespace OpenCVFeatures {

namespace {

constexpr int thumbnailSide = 32;

cv::Mat rgbOf(const QImage &picture)
{
    // QImage pads each row to a multiple of four bytes, so 5 RGB pixels occupy 16 bytes, not 15;
    // the matrix therefore needs the image's own row length.
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    // Deep copy: the QImage goes away at the end of this function.
    return cv::Mat(rgb.height(), rgb.width(), CV_8UC3, const_cast<uchar *>(rgb.constBits()), size_t(rgb.bytesPerLine())).clone();
}

void appendLayout(const cv::Mat &rgb, QList<float> &values)
{
    cv::Mat grey;
    cv::cvtColor(rgb, grey, cv::COLOR_RGB2GRAY);
    cv::Mat small;
    cv::resize(grey, small, cv::Size(thumbnailSide, thumbnailSide), 0, 0, cv::INTER_AREA);
    small.convertTo(small, CV_32F, 1.0 / 255.0);
    cv::Mat frequencies;
    cv::dct(small, frequencies);
    QList<float> layout;
    layout.reserve(layoutCount);
    // Coefficient (0, 0) carries the overall brightness and is skipped, which leaves 8 * 8 - 1 =
    // 63 values.
    for (int row = 0; row < layoutSide; ++row)
        for (int column = 0; column < layoutSide; ++column)
            if (row != 0 || column != 0)
                layout.append(frequencies.at<float>(row, column));
    double length = 0;
    for (float value : std::as_const(layout))
        length += double(value) * value;
    // Dividing by the length cancels contrast: doubling every coefficient gives the same layout.
    length = std::sqrt(length);
    // A flat picture has no layout: all zeros, which every other flat picture shares.
    for (float value : std::as_const(layout))
        values.append(length > 1e-6 ? float(value / length) : 0.0F);
}

void appendColour(const cv::Mat &rgb, QList<float> &values)
{
    cv::Scalar mean;
    cv::Scalar spread;
    cv::meanStdDev(rgb, mean, spread);
    for (int channel = 0; channel < 3; ++channel) {
        values.append(float(mean[channel] / 255.0));
        values.append(float(spread[channel] / 255.0));
    }
}

} // namespace

QList<float> values(const QImage &picture)
{
    const cv::Mat rgb = rgbOf(picture);
    QList<float> values;
    values.reserve(valueCount);
    appendLayout(rgb, values);
    appendColour(rgb, values);
    return values;
}

} // namespace OpenCVFeatures

extern "C" QList<float> korveloFeatureValues(const QImage &picture)
{
    return OpenCVFeatures::values(picture);
}
