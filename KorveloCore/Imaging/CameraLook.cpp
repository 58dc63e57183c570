/*
 * Learns how one picture's colours map to another's and applies that map to an image. fit() sorts
 * the plain picture's pixels into cells by colour, averages how far the target lies from each
 * cell's own colour, lets fillEmpty() spread those differences to cells with too few samples, and
 * adds them back to the cell colours. applied() blends the eight cells around each pixel's colour.
 * Both rely on the order set by cellIndex() with four floats a cell, so they must change together.
 */
#include "KorveloCore/Imaging/CameraLook.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace CameraLook {

namespace {

constexpr int cells = size * size * size;
// Fewer samples than this say more about noise than about the camera's look.
constexpr int leastSamples = 4;
// Cells are at most 3 × 16 = 48 face steps apart, so even a single filled cell reaches the whole
// cube within this limit.
constexpr int mostFillPasses = 51;

using Residual = std::optional<std::array<double, 3>>;

int cellIndex(int r, int g, int b)
{
    // Red varies fastest: cell (1, 2, 3) is 1 + 34 + 867 = 902.
    return r + size * g + size * size * b;
}

int cellOf(std::uint8_t byte)
{
    // Goes to the nearest of 17 levels: byte 7 gives 0.44 and level 0, byte 8 gives 0.502 and
    // level 1.
    return int(std::round(double(byte) / 255.0 * (size - 1)));
}

// Every empty cell takes the mean of its filled face neighbours, pass by pass, so the
// residuals reach the colours the preview never showed.
void fillEmpty(std::vector<Residual> &residuals)
{
    for (int pass = 0; pass < mostFillPasses; ++pass) {
        if (std::none_of(residuals.begin(), residuals.end(), [](const Residual &r) { return !r; }))
            return;
        // Reading from a copy lets values travel one cell a pass, so the result does not depend on
        // the scan order.
        const std::vector<Residual> before = residuals;
        for (int b = 0; b < size; ++b) {
            for (int g = 0; g < size; ++g) {
                for (int r = 0; r < size; ++r) {
                    Residual &cell = residuals[std::size_t(cellIndex(r, g, b))];
                    if (cell)
                        continue;
                    std::array<double, 3> sum{};
                    int count = 0;
                    const int neighbours[6][3] = {{r - 1, g, b}, {r + 1, g, b}, {r, g - 1, b},
                                                  {r, g + 1, b}, {r, g, b - 1}, {r, g, b + 1}};
                    for (const auto &n : neighbours) {
                        if (std::min({n[0], n[1], n[2]}) < 0 || std::max({n[0], n[1], n[2]}) >= size)
                            continue;
                        if (const Residual &filled = before[std::size_t(cellIndex(n[0], n[1], n[2]))]) {
                            for (std::size_t c = 0; c < 3; ++c)
                                sum[c] += (*filled)[c];
                            ++count;
                        }
                    }
                    // A cell without a filled neighbour waits for a later pass; when nothing was
                    // filled at first, all stay empty.
                    if (count > 0)
                        cell = std::array<double, 3>{sum[0] / count, sum[1] / count, sum[2] / count};
                }
            }
        }
    }
}

} // namespace

std::vector<float> fit(const EditMatch::Bitmap &plain, const EditMatch::Bitmap &target)
{
    std::vector<std::array<double, 3>> sums(cells, {0, 0, 0});
    std::vector<int> counts(cells, 0);
    const int w = plain.width;
    const int h = plain.height;
    // The edges often hold lens shading and vignetting the camera adds to its preview.
    for (int y = h / 12; y < h - h / 12; ++y) {
        for (int x = w / 12; x < w - w / 12; ++x) {
            const std::uint8_t *p = plain.pixel(x, y);
            const std::uint8_t *t = target.pixel(x, y);
            // The bitmaps store blue, green, red, hence index 2 for red here and 2 - c below.
            const int r = cellOf(p[2]), g = cellOf(p[1]), b = cellOf(p[0]);
            const int cell = cellIndex(r, g, b);
            const int own[3] = {r, g, b};
            // Measured from the cell's colour, not the pixel's, so a measured cell ends at the
            // mean target colour: target 153 in cell level 8 adds 0.6 - 0.5 = 0.1.
            for (std::size_t c = 0; c < 3; ++c)
                sums[std::size_t(cell)][c] += double(t[2 - c]) / 255.0 - double(own[c]) / (size - 1);
            ++counts[std::size_t(cell)];
        }
    }
    std::vector<Residual> residuals(cells);
    for (int cell = 0; cell < cells; ++cell) {
        const int count = counts[std::size_t(cell)];
        if (count >= leastSamples) {
            const auto &sum = sums[std::size_t(cell)];
            residuals[std::size_t(cell)] = std::array<double, 3>{sum[0] / count, sum[1] / count, sum[2] / count};
        }
    }
    fillEmpty(residuals);

    std::vector<float> cube(std::size_t(cells) * 4);
    for (int b = 0; b < size; ++b) {
        for (int g = 0; g < size; ++g) {
            for (int r = 0; r < size; ++r) {
                const std::size_t cell = std::size_t(cellIndex(r, g, b));
                // If no cell had enough samples, the residuals are zero and the cube leaves
                // colours as they are.
                const std::array<double, 3> residual = residuals[cell].value_or(std::array<double, 3>{0, 0, 0});
                const int own[3] = {r, g, b};
                for (std::size_t c = 0; c < 3; ++c) {
                    const double value = double(own[c]) / (size - 1) + residual[c];
                    cube[cell * 4 + c] = std::isnan(value) ? 0.0f : float(std::clamp(value, 0.0, 1.0));
                }
                cube[cell * 4 + 3] = 1;
            }
        }
    }
    return cube;
}

QImage applied(const QImage &image, const std::vector<float> &cube)
{
    // Here the picture comes back in its own format; past this point it becomes RGB32 and loses
    // any alpha.
    if (image.isNull() || cube.size() != std::size_t(cells) * 4)
        return image;
    QImage out = image.convertToFormat(QImage::Format_RGB32);
    const auto at = [&](int r, int g, int b, int c) { return cube[std::size_t(cellIndex(r, g, b)) * 4 + std::size_t(c)]; };
    for (int y = 0; y < out.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const float position[3] = {qRed(line[x]) / 255.0f * (size - 1), qGreen(line[x]) / 255.0f * (size - 1),
                                       qBlue(line[x]) / 255.0f * (size - 1)};
            int low[3];
            float fraction[3];
            for (int c = 0; c < 3; ++c) {
                // Capped at 15 so that the upper corner stays in the cube: byte 255 gives position
                // 16, low 15 and fraction 1.
                low[c] = std::min(size - 2, int(position[c]));
                fraction[c] = position[c] - float(low[c]);
            }
            float result[3] = {0, 0, 0};
            for (int corner = 0; corner < 8; ++corner) {
                // Each bit of the corner number picks the low or high cell on one axis; the eight
                // weights add up to 1.
                const int d[3] = {corner & 1, (corner >> 1) & 1, (corner >> 2) & 1};
                float weight = 1;
                for (int c = 0; c < 3; ++c)
                    weight *= d[c] ? fraction[c] : 1 - fraction[c];
                for (int c = 0; c < 3; ++c)
                    result[c] += weight * at(low[0] + d[0], low[1] + d[1], low[2] + d[2], c);
            }
            line[x] = qRgb(int(result[0] * 255 + 0.5f), int(result[1] * 255 + 0.5f), int(result[2] * 255 + 0.5f));
        }
    }
    return out;
}

} // namespace CameraLook
