/*
 * Computes similarities between rows of numbers, in bulk through a function from the analysis
 * module and singly in plain loops. forEachRow multiplies one block of left rows at a time and
 * passes the results on row by row. dot and unitMean do not need the module.
 */
#include "KorveloCore/Analysis/SimilarityBlocks.h"

#include "Platform/Process/LazyModule.h"

#include <algorithm>
#include <cmath>

namespace SimilarityBlocks {

namespace {

constexpr float lengthFloor = 0.000001F;

float length(const float *values, qsizetype count)
{
    float sum = 0;
    for (qsizetype index = 0; index < count; ++index)
        sum += values[index] * values[index];
    return std::sqrt(sum);
}

} // namespace

void forEachRow(const QList<float> &left, const QList<float> &right, int width,
                const std::function<void(int leftRow, const float *similarities)> &row)
{
    // Looked up at the first call and kept for later ones.
    static const auto timesTransposed =
        LazyModule::function<void(int, int, int, const float *, const float *, float *)>("korvelo-analysis", "korveloTimesTransposed");
    const int leftCount = int(left.size() / width);
    const int rightCount = int(right.size() / width);
    if (leftCount == 0 || rightCount == 0 || !timesTransposed)
        return;
    // Sized for a full block and reused: 600 left rows are done as 256, 256 and 88.
    QList<float> buffer(qsizetype(blockRows) * rightCount);
    for (int start = 0; start < leftCount; start += blockRows) {
        const int rows = std::min(blockRows, leftCount - start);
        timesTransposed(rows, rightCount, width, left.constData() + qsizetype(start) * width, right.constData(), buffer.data());
        for (int offset = 0; offset < rows; ++offset)
            row(start + offset, buffer.constData() + qsizetype(offset) * rightCount);
    }
}

float dot(const float *first, const float *second, int width)
{
    float sum = 0;
    for (int index = 0; index < width; ++index)
        sum += first[index] * second[index];
    return sum;
}

std::optional<QList<float>> unitMean(const QList<QList<float>> &rows, int width)
{
    QList<float> sum(width, 0.0F);
    for (const QList<float> &values : rows) {
        if (values.size() != width)
            continue;
        // Scaling first gives each row the same weight whatever its length; an all-zero row adds
        // nothing.
        const float divisor = std::max(length(values.constData(), width), lengthFloor);
        for (int index = 0; index < width; ++index)
            sum[index] += values[index] / divisor;
    }
    const float total = length(sum.constData(), width);
    // Opposite rows cancel out, as (1, 0) and (-1, 0) do, and leave no direction to scale.
    if (total <= lengthFloor)
        return std::nullopt;
    for (float &value : sum)
        value /= total;
    return sum;
}

} // namespace SimilarityBlocks
