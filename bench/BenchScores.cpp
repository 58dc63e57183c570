#include "bench/BenchScores.h"

#include "spacesaver/spacesaver.h"

#include <cmath>

namespace BenchScores {

std::vector<float> linearPixels(const QImage &picture)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    std::vector<float> pixels;
    pixels.reserve(size_t(rgb.width()) * size_t(rgb.height()) * 3);
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width() * 3; ++x) {
            const double v = rgb.constScanLine(y)[x] / 255.0;
            pixels.push_back(float(v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4)));
        }
    return pixels;
}

double ssimulacra2(const QImage &reference, const QImage &distorted)
{
    const std::vector<float> a = linearPixels(reference), b = linearPixels(distorted);
    return ss_ssimulacra2_rgb(a.data(), b.data(), reference.width(), reference.height());
}

} // namespace BenchScores
