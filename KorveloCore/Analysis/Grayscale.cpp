/*
 * Holds a picture as tightly packed 8-bit grey values and measures sharpness and exposure on them.
 * The constructor does all converting and scaling; the two measurements only read its pixels, so
 * both depend on the size chosen there.
 */
#include "KorveloCore/Analysis/Grayscale.h"

#include <algorithm>

namespace {

constexpr int highlight = 250;
constexpr int shadow = 5;
// Keeps a flat region from dividing by nothing and damps the noise of dark ones.
constexpr double varianceFloor = 25;
constexpr int smallestSpan = 8;

// Gathers a running variance as the mean of the squares less the square of the mean: 2 and 4 give
// 10 - 9 = 1. At least one value must be added before variance() divides by the count.
struct Moments
{
    double count = 0;
    double sum = 0;
    double squares = 0;

    void add(double value)
    {
        ++count;
        sum += value;
        squares += value * value;
    }
    double variance() const
    {
        const double mean = sum / count;
        return squares / count - mean * mean;
    }
};

} // namespace

Grayscale::Grayscale(const QImage &picture, std::optional<int> maxPixel)
{
    if (picture.isNull()) {
        // One black pixel keeps exposure() from dividing by zero.
        m_pixels = QByteArray(1, '\0');
        return;
    }
    // Capped at 1, so a picture is never enlarged: 2048 by 1024 with a limit of 512 becomes 512 by
    // 256.
    double scale = 1;
    if (maxPixel)
        scale = std::min(1.0, double(*maxPixel) / std::max(picture.width(), picture.height()));
    m_width = std::max(1, int(picture.width() * scale));
    m_height = std::max(1, int(picture.height() * scale));
    QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    if (grey.width() != m_width || grey.height() != m_height)
        grey = grey.scaled(m_width, m_height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_pixels.resize(qsizetype(m_width) * m_height);
    // Copied row by row because QImage may pad its scan lines, while m_pixels has no gaps.
    for (int row = 0; row < m_height; ++row)
        std::copy_n(grey.constScanLine(row), m_width, m_pixels.data() + qsizetype(row) * m_width);
}

double Grayscale::sharpness(const QRectF &region) const
{
    const int left = int(region.left() * m_width);
    const int right = int(region.right() * m_width);
    // The region's y runs up and the rows run down: with 100 rows, y from 0.25 to 0.5 covers rows
    // 50 to 75.
    const int top = int((1 - region.bottom()) * m_height);
    const int bottom = int((1 - region.top()) * m_height);
    // Stays one pixel inside the picture so that all four neighbours exist.
    const int firstColumn = std::max(1, left);
    const int lastColumn = std::min(m_width - 2, right);
    const int firstRow = std::max(1, top);
    const int lastRow = std::min(m_height - 2, bottom);
    if (lastColumn - firstColumn < smallestSpan || lastRow - firstRow < smallestSpan)
        return 0;
    Moments laplacian;
    Moments values;
    for (int y = firstRow; y <= lastRow; ++y) {
        for (int x = firstColumn; x <= lastColumn; ++x) {
            const int centre = at(x, y);
            // Zero on flat areas and even gradients, large at fine edges.
            laplacian.add(at(x - 1, y) + at(x + 1, y) + at(x, y - 1) + at(x, y + 1) - 4 * centre);
            values.add(centre);
        }
    }
    // Dividing by the region's own variance keeps strong contrast alone from counting as
    // sharpness.
    return laplacian.variance() / (values.variance() + varianceFloor);
}

Grayscale::Exposure Grayscale::exposure() const
{
    qint64 highlights = 0;
    qint64 shadows = 0;
    double sum = 0;
    for (const char pixel : m_pixels) {
        // Where char is signed, 250 would otherwise read as -6 and count as shadow.
        const int value = quint8(pixel);
        if (value >= highlight)
            ++highlights;
        else if (value <= shadow)
            ++shadows;
        sum += value;
    }
    const double count = double(m_pixels.size());
    return {highlights / count, shadows / count, sum / count / 255.0};
}
