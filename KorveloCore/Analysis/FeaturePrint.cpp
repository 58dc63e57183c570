#include "KorveloCore/Analysis/FeaturePrint.h"

#include <QtEndian>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace FeaturePrint {

namespace {

// Changes whenever the values or their meaning change, so older bytes read as no print.
constexpr char tag[4] = {'K', 'F', 'P', '1'};

constexpr int thumbnailSide = 32;
// The lowest frequencies kept of each direction: the picture's layout, not its detail.
constexpr int layoutSide = 8;
constexpr int layoutCount = layoutSide * layoutSide - 1; // without the mean
constexpr int colourCount = 6;                            // mean and spread of R, G, B
constexpr int valueCount = layoutCount + colourCount;
constexpr qsizetype byteCount = sizeof(tag) + valueCount * sizeof(float);

// How much each half weighs in the distance: layout alone tells a recomposed frame from
// the next pose, colour alone a different scene lit alike. Chosen on bursts made from
// real photographs (see the tests) so that 0.3 keeps the meaning stacking gives it.
constexpr float layoutWeight = 0.7F;
constexpr float colourWeight = 0.8F;

cv::Mat rgbOf(const QImage &picture)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    // Deep copy: the QImage goes away at the end of this function.
    return cv::Mat(rgb.height(), rgb.width(), CV_8UC3, const_cast<uchar *>(rgb.constBits()), size_t(rgb.bytesPerLine())).clone();
}

void appendLayout(const cv::Mat &rgb, Values &values)
{
    cv::Mat grey;
    cv::cvtColor(rgb, grey, cv::COLOR_RGB2GRAY);
    cv::Mat small;
    cv::resize(grey, small, cv::Size(thumbnailSide, thumbnailSide), 0, 0, cv::INTER_AREA);
    small.convertTo(small, CV_32F, 1.0 / 255.0);
    cv::Mat frequencies;
    cv::dct(small, frequencies);
    Values layout;
    layout.reserve(layoutCount);
    for (int row = 0; row < layoutSide; ++row)
        for (int column = 0; column < layoutSide; ++column)
            if (row != 0 || column != 0)
                layout.append(frequencies.at<float>(row, column));
    double length = 0;
    for (float value : std::as_const(layout))
        length += double(value) * value;
    length = std::sqrt(length);
    // A flat picture has no layout: all zeros, which every other flat picture shares.
    for (float value : std::as_const(layout))
        values.append(length > 1e-6 ? float(value / length) : 0.0F);
}

void appendColour(const cv::Mat &rgb, Values &values)
{
    cv::Scalar mean;
    cv::Scalar spread;
    cv::meanStdDev(rgb, mean, spread);
    for (int channel = 0; channel < 3; ++channel) {
        values.append(float(mean[channel] / 255.0));
        values.append(float(spread[channel] / 255.0));
    }
}

float euclidean(const Values &first, const Values &second, int from, int count)
{
    double sum = 0;
    for (int index = from; index < from + count; ++index) {
        const double difference = double(first[index]) - second[index];
        sum += difference * difference;
    }
    return float(std::sqrt(sum));
}

} // namespace

std::optional<QByteArray> make(const QImage &picture)
{
    if (picture.isNull() || picture.width() < 1 || picture.height() < 1)
        return std::nullopt;
    const cv::Mat rgb = rgbOf(picture);
    Values values;
    values.reserve(valueCount);
    appendLayout(rgb, values);
    appendColour(rgb, values);

    QByteArray bytes(tag, sizeof(tag));
    bytes.reserve(byteCount);
    for (float value : std::as_const(values)) {
        char little[sizeof(float)];
        qToLittleEndian(value, little);
        bytes.append(little, sizeof(little));
    }
    return bytes;
}

bool isPrint(const QByteArray &bytes)
{
    return bytes.size() == byteCount && bytes.startsWith(QByteArrayView(tag, sizeof(tag)));
}

std::optional<Values> read(const QByteArray &bytes)
{
    if (!isPrint(bytes))
        return std::nullopt;
    Values values;
    values.reserve(valueCount);
    for (qsizetype offset = sizeof(tag); offset < byteCount; offset += qsizetype(sizeof(float))) {
        const float value = qFromLittleEndian<float>(bytes.constData() + offset);
        // Stored bytes may have been damaged on disk; a value that is not finite would
        // make every distance to it fail the stacking test silently anyway.
        if (!std::isfinite(value))
            return std::nullopt;
        values.append(value);
    }
    return values;
}

float distance(const Values &first, const Values &second)
{
    if (first.size() != valueCount || second.size() != valueCount)
        return 1.0F;
    // Unit vectors lie at most 2 apart.
    const float layout = euclidean(first, second, 0, layoutCount) / 2.0F;
    const float colour = euclidean(first, second, layoutCount, colourCount);
    return std::min(1.0F, layoutWeight * layout + colourWeight * colour);
}

} // namespace FeaturePrint
