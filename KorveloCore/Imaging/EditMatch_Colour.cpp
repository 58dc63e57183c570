// The colour half of a match: a grid of local colour matrices fitted from plain to
// reference on the small pictures, applied at full size, and the correction of what the
// grid leaves over.
#include "KorveloCore/Imaging/EditMatch.h"

#include "KorveloCore/Support/RowBands.h"

#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>

namespace EditMatch {

namespace {

const Matrix43 identity{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};

using Rgb = std::array<float, 3>;
// A value a pixel of a small picture, every one of them written before it is read.
using RgbField = std::vector<Rgb, UnfilledAllocator<Rgb>>;

// Each byte's value, looked up once rather than divided out for every pixel.
const std::array<float, 256> levels = [] {
    std::array<float, 256> values{};
    for (std::size_t byte = 0; byte < values.size(); ++byte)
        values[byte] = float(byte) / 255.0f;
    return values;
}();

Rgb colourOf(const std::uint8_t *pixel)
{
    return {levels[pixel[2]], levels[pixel[1]], levels[pixel[0]]};
}

Lanes lanesOf(const Rgb &rgb)
{
    return Lanes{rgb[0], rgb[1], rgb[2], 0};
}

float brightness(const Rgb &rgb)
{
    return 0.25f * rgb[0] + 0.5f * rgb[1] + 0.25f * rgb[2];
}

std::uint8_t byteOf(float value)
{
    return std::uint8_t(std::clamp(value * 255 + 0.5f, 0.0f, 255.0f));
}

void store(std::uint8_t *pixel, const Rgb &rgb)
{
    pixel[0] = byteOf(rgb[2]);
    pixel[1] = byteOf(rgb[1]);
    pixel[2] = byteOf(rgb[0]);
    pixel[3] = 255;
}

// The lower vertex of a position along an axis of `count` vertices, and the fraction past it.
// Positions are never negative, so cutting one to a whole number rounds it down.
std::pair<int, float> lower(float position, int count, bool capFraction)
{
    const int low = std::min(count - 2, int(position));
    const float fraction = position - float(low);
    return {low, capFraction ? std::min(fraction, 1.0f) : fraction};
}

// The mean of the triples of `values` from index `first` to `last`, `stride` apart, summed
// in that order.
template<typename Values>
Rgb meanOf(const Values &values, std::size_t first, std::size_t last, std::size_t stride)
{
    Rgb sum{};
    int count = 0;
    for (std::size_t i = first; i <= last; i += stride, ++count)
        for (std::size_t c = 0; c < 3; ++c)
            sum[c] += values[i][c];
    for (float &channel : sum)
        channel /= float(count);
    return sum;
}

// Each triple the mean of the triples within `radius` along the row, then along the column
// (only those inside the picture).
RgbField boxMean(const RgbField &values, int w, int h, int radius)
{
    RgbField across(values.size());
    RowBands::forEachRow(h, [&](int y) {
        const std::size_t start = std::size_t(y) * w;
        for (int x = 0; x < w; ++x)
            across[start + x] = meanOf(values, start + std::max(0, x - radius), start + std::min(w - 1, x + radius), 1);
    });
    RgbField down(values.size());
    RowBands::forEachRow(h, [&](int y) {
        const std::size_t first = std::size_t(std::max(0, y - radius)) * w;
        const std::size_t last = std::size_t(std::min(h - 1, y + radius)) * w;
        for (int x = 0; x < w; ++x)
            down[std::size_t(y) * w + x] = meanOf(across, first + x, last + x, std::size_t(w));
    });
    return down;
}

// The values at (x0, y0), (x0 + 1, y0), (x0, y0 + 1) and (x0 + 1, y0 + 1) of a field w wide.
template<typename Field>
auto cornersOf(const Field &field, int w, int x0, int y0)
{
    const auto at = [&](int i, int j) { return field[std::size_t(j) * w + i]; };
    return std::make_tuple(at(x0, y0), at(x0 + 1, y0), at(x0, y0 + 1), at(x0 + 1, y0 + 1));
}

// Where the centre of a pixel of a bitmap `scale` times the grid's picture falls on the grid.
float onGrid(float scale, int pixel, float cellSize)
{
    return std::max(0.0f, (scale * (float(pixel) + 0.5f) - 0.5f) / cellSize);
}

// Where the centre of a full-size pixel falls on a small picture `count` pixels long, the
// lower of its two neighbours there and the fraction past it.
struct Place
{
    float position = 0;
    int low = 0;
    float fraction = 0;
};

Place onSmall(float scale, int pixel, int count)
{
    const float position = std::clamp(scale * (float(pixel) + 0.5f) - 0.5f, 0.0f, float(count - 1));
    const auto [low, fraction] = lower(position, count, false);
    return {position, low, fraction};
}

struct Normal
{
    Matrix44 ff{};
    Matrix43 ft{};

    void add(const std::array<double, 4> &f, const Rgb &t, double weight)
    {
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j)
                ff[std::size_t(i * 4 + j)] += weight * f[std::size_t(i)] * f[std::size_t(j)];
            for (int j = 0; j < 3; ++j)
                ft[std::size_t(i * 3 + j)] += weight * f[std::size_t(i)] * t[std::size_t(j)];
        }
    }
};

// What a fit sums over all the pixels it counts.
struct Whole
{
    Normal normal;
    double difference = 0;
    double n = 0;
};

// The plain and reference colours of a pixel the fit counts.
struct Pair
{
    Rgb plain;
    Rgb reference;

    std::array<double, 4> features() const { return {plain[0], plain[1], plain[2], 1}; }
};

} // namespace

std::optional<Matrix43> solve(Matrix44 A, Matrix43 B, const Matrix43 &prior, double lambda)
{
    for (int i = 0; i < 4; ++i)
        A[std::size_t(i * 5)] += lambda;
    for (std::size_t i = 0; i < B.size(); ++i)
        B[i] += lambda * prior[i];
    for (int column = 0; column < 4; ++column) {
        int pivot = column;
        for (int row = column + 1; row < 4; ++row)
            if (std::abs(A[std::size_t(row * 4 + column)]) > std::abs(A[std::size_t(pivot * 4 + column)]))
                pivot = row;
        if (std::abs(A[std::size_t(pivot * 4 + column)]) < 1e-12)
            return std::nullopt;
        for (int j = 0; j < 4; ++j)
            std::swap(A[std::size_t(pivot * 4 + j)], A[std::size_t(column * 4 + j)]);
        for (int j = 0; j < 3; ++j)
            std::swap(B[std::size_t(pivot * 3 + j)], B[std::size_t(column * 3 + j)]);
        for (int row = 0; row < 4; ++row) {
            const double factor = A[std::size_t(row * 4 + column)] / A[std::size_t(column * 4 + column)];
            if (row == column || factor == 0)
                continue;
            for (int j = 0; j < 4; ++j)
                A[std::size_t(row * 4 + j)] -= factor * A[std::size_t(column * 4 + j)];
            for (int j = 0; j < 3; ++j)
                B[std::size_t(row * 3 + j)] -= factor * B[std::size_t(column * 3 + j)];
        }
    }
    Matrix43 answer;
    for (int row = 0; row < 4; ++row)
        for (int j = 0; j < 3; ++j)
            answer[std::size_t(row * 3 + j)] = B[std::size_t(row * 3 + j)] / A[std::size_t(row * 5)];
    return answer;
}

std::vector<float> blur(const std::vector<float> &a, int gx, int gy, int gz)
{
    if (gx * gy * gz == 0)
        return a;
    const auto index = [&](int x, int y, int z) { return std::size_t(12) * std::size_t((z * gy + y) * gx + x); };
    std::vector<float> current = a;
    for (int axis = 0; axis < 3; ++axis) {
        std::vector<float> next(current.size());
        for (int z = 0; z < gz; ++z) {
            for (int y = 0; y < gy; ++y) {
                for (int x = 0; x < gx; ++x) {
                    int px = x, py = y, pz = z, nx = x, ny = y, nz = z;
                    if (axis == 0) {
                        px = std::max(x - 1, 0);
                        nx = std::min(x + 1, gx - 1);
                    } else if (axis == 1) {
                        py = std::max(y - 1, 0);
                        ny = std::min(y + 1, gy - 1);
                    } else {
                        pz = std::max(z - 1, 0);
                        nz = std::min(z + 1, gz - 1);
                    }
                    for (std::size_t k = 0; k < 12; ++k)
                        next[index(x, y, z) + k] = 0.5f * current[index(x, y, z) + k] + 0.25f * current[index(px, py, pz) + k]
                                                   + 0.25f * current[index(nx, ny, nz) + k];
                }
            }
        }
        current = std::move(next);
    }
    return current;
}

Grid fit(const Bitmap &plain, const Bitmap &edited, const std::vector<bool> *mask, int cells, int bins)
{
    Grid grid;
    const int w = plain.width;
    const int h = plain.height;
    grid.cs = float(std::max(w, h)) / float(cells);
    grid.gx = int(std::ceil(float(w) / grid.cs)) + 1;
    grid.gy = int(std::ceil(float(h) / grid.cs)) + 1;
    grid.gz = bins + 1;
    const std::size_t vertices = std::size_t(grid.gx) * grid.gy * grid.gz;
    const auto counted = [&](int x, int y) { return !mask || (*mask)[std::size_t(y) * w + x]; };
    const auto pairAt = [&](int x, int y) { return Pair{colourOf(plain.pixel(x, y)), colourOf(edited.pixel(x, y))}; };
    std::vector<std::pair<int, float>> columns(std::size_t(std::max(w, 0)));
    for (int x = 0; x < w; ++x)
        columns[std::size_t(x)] = lower(float(x) / grid.cs, grid.gx, false);

    std::vector<Normal> local(vertices);
    Whole whole;
    // Task 0 sums over the whole picture; task 1 + r fills the vertices of grid row r from
    // the pixels of the cells beside it. A sum thus takes its pixels in the order of one pass
    // over the picture, and comes out the same to the last bit whatever order the tasks run in.
    std::vector<int> tasks(std::size_t(grid.gy) + 1);
    std::iota(tasks.begin(), tasks.end(), 0);
    QtConcurrent::blockingMap(tasks, [&](int task) {
        if (task == 0) {
            // Summed apart and handed over once: sums written pixel by pixel beside what the
            // other tasks keep reading would make their cache lines bounce between cores.
            Whole sums;
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    if (!counted(x, y))
                        continue;
                    const Pair pair = pairAt(x, y);
                    const Rgb &p = pair.plain;
                    const Rgb &t = pair.reference;
                    sums.difference += std::abs(p[0] - t[0]) + std::abs(p[1] - t[1]) + std::abs(p[2] - t[2]);
                    sums.n += 1;
                    sums.normal.add(pair.features(), t, 1);
                }
            }
            whole = sums;
            return;
        }
        const int vertexRow = task - 1;
        for (int y = 0; y < h; ++y) {
            const auto [y0, fy] = lower(float(y) / grid.cs, grid.gy, false);
            const int dy = vertexRow - y0;
            if (dy != 0 && dy != 1)
                continue;
            const double along = double(dy ? fy : 1 - fy);
            for (int x = 0; x < w; ++x) {
                if (!counted(x, y))
                    continue;
                const Pair pair = pairAt(x, y);
                const auto [x0, fx] = columns[std::size_t(x)];
                const auto [z0, fz] = lower(brightness(pair.plain) * float(bins), grid.gz, false);
                for (int dz = 0; dz <= 1; ++dz) {
                    for (int dx = 0; dx <= 1; ++dx) {
                        const double weight = double(dx ? fx : 1 - fx) * along * double(dz ? fz : 1 - fz);
                        if (weight > 0)
                            local[std::size_t(((z0 + dz) * grid.gy + vertexRow) * grid.gx + x0 + dx)].add(pair.features(),
                                                                                                       pair.reference, weight);
                    }
                }
            }
        }
    });
    const double n = std::max(whole.n, 1.0);
    const Matrix43 overall = solve(whole.normal.ff, whole.normal.ft, identity, n * 1e-6).value_or(identity);
    const double lambda = n * 0.02 / (double(grid.gx) * grid.gy * bins);
    grid.a.resize(vertices * 12);
    for (std::size_t vertex = 0; vertex < vertices; ++vertex) {
        const Matrix43 m = solve(local[vertex].ff, local[vertex].ft, overall, lambda).value_or(overall);
        for (std::size_t k = 0; k < 12; ++k)
            grid.a[vertex * 12 + k] = float(m[k]);
    }
    grid.a = blur(blur(grid.a, grid.gx, grid.gy, grid.gz), grid.gx, grid.gy, grid.gz);
    grid.change = float(whole.difference / (3 * n) * 255);

    const Bitmap out = apply(grid, plain, 1);
    std::vector<std::int64_t> rowErrors(std::size_t(std::max(h, 0)));
    RowBands::forEachRow(h, [&](int y) {
        std::int64_t levelsOff = 0;
        for (int x = 0; x < w; ++x) {
            if (!counted(x, y))
                continue;
            for (int byte = 0; byte < 3; ++byte)
                levelsOff += std::abs(int(out.pixel(x, y)[byte]) - int(edited.pixel(x, y)[byte]));
        }
        rowErrors[std::size_t(y)] = levelsOff;
    });
    // Whole numbers add up exactly in any order.
    const double error = double(std::accumulate(rowErrors.begin(), rowErrors.end(), std::int64_t(0)));
    grid.error = float(error / (3 * n));
    return grid;
}

Bitmap apply(const Grid &grid, const Bitmap &bitmap, float scale, std::optional<QRect> region)
{
    const QRect area = region.value_or(QRect(0, 0, bitmap.width, bitmap.height));
    Bitmap out = Bitmap::unfilled(area.width(), area.height());
    const auto at = [&](int x, int y, int z) { return std::size_t(12) * std::size_t((z * grid.gy + y) * grid.gx + x); };
    std::vector<std::pair<int, float>> columns(std::size_t(out.width));
    for (int column = 0; column < out.width; ++column)
        columns[std::size_t(column)] = lower(onGrid(scale, area.left() + column, grid.cs), grid.gx, true);
    RowBands::forEachRow(out.height, [&](int row) {
        const int Y = area.top() + row;
        const auto [y0, fy] = lower(onGrid(scale, Y, grid.cs), grid.gy, true);
        // Each matrix row as the lanes red, green, blue and an unused one, so one pixel's
        // three channels are worked out together, each lane rounded as a lone float would be.
        std::vector<Lanes> slice(std::size_t(grid.gz) * grid.gx * 4);
        for (int z = 0; z < grid.gz; ++z)
            for (int x = 0; x < grid.gx; ++x)
                for (std::size_t k = 0; k < 12; ++k)
                    slice[std::size_t((z * grid.gx + x) * 4) + k / 3][k % 3] =
                        (1 - fy) * grid.a[at(x, y0, z) + k] + fy * grid.a[at(x, y0 + 1, z) + k];
        const std::uint8_t *from = bitmap.pixel(area.left(), Y);
        std::uint8_t *to = out.pixel(0, row);
        for (int column = 0; column < out.width; ++column) {
            const Rgb p = colourOf(from + std::size_t(column) * 4);
            const auto [x0, fx] = columns[std::size_t(column)];
            const auto [z0, fz] = lower(float(grid.gz - 1) * brightness(p), grid.gz, true);
            Lanes result{};
            for (int corner = 0; corner < 4; ++corner) {
                const int dx = corner & 1, dz = corner >> 1;
                const float weight = (dx ? fx : 1 - fx) * (dz ? fz : 1 - fz);
                const Lanes *m = slice.data() + ((z0 + dz) * grid.gx + x0 + dx) * 4;
                result += weight * (p[0] * m[0] + p[1] * m[1] + p[2] * m[2] + m[3]);
            }
            store(to + std::size_t(column) * 4, {result[0], result[1], result[2]});
        }
    });
    return out;
}

float correct(Bitmap &image, const Grid &grid, const Bitmap &plainSmall, const Bitmap &edited,
              const std::vector<bool> &mask, float scale, QRect region, std::pair<float, float> heal)
{
    const int w = plainSmall.width;
    const int h = plainSmall.height;
    const Bitmap graded = apply(grid, plainSmall, 1);
    RgbField residual(std::size_t(w) * h);
    RgbField size(residual.size());
    RowBands::forEachRow(h, [&](int y) {
        for (int x = 0; x < w; ++x) {
            const std::size_t i = std::size_t(y) * w + x;
            residual[i] = {};
            size[i] = {};
            if (!mask[i])
                continue;
            const Rgb e = colourOf(edited.pixel(x, y));
            const Rgb g = colourOf(graded.pixel(x, y));
            for (std::size_t c = 0; c < 3; ++c) {
                residual[i][c] = e[c] - g[c];
                size[i][c] = std::abs(residual[i][c]);
            }
        }
    });
    const RgbField smooth = boxMean(boxMean(residual, w, h, 1), w, h, 1);
    const RgbField spread = boxMean(size, w, h, 2);
    std::vector<float> weight(spread.size());
    std::vector<int> healedInRow(std::size_t(std::max(h, 0)));
    RowBands::forEachRow(h, [&](int y) {
        int healed = 0;
        for (std::size_t i = std::size_t(y) * w; i < std::size_t(y + 1) * w; ++i) {
            const float m = std::max({spread[i][0], spread[i][1], spread[i][2]});
            const float t = std::clamp((m - heal.first) / (heal.second - heal.first), 0.0f, 1.0f);
            weight[i] = t * t * (3 - 2 * t);
            healed += weight[i] > 0.5f ? 1 : 0;
        }
        healedInRow[std::size_t(y)] = healed;
    });
    const int healed = std::accumulate(healedInRow.begin(), healedInRow.end(), 0);
    std::vector<Lanes> smoothLanes(smooth.size());
    RowBands::forEachRow(h, [&](int y) {
        for (std::size_t i = std::size_t(y) * w; i < std::size_t(y + 1) * w; ++i)
            smoothLanes[i] = lanesOf(smooth[i]);
    });

    std::vector<Place> columns(std::size_t(image.width));
    for (int column = 0; column < image.width; ++column)
        columns[std::size_t(column)] = onSmall(scale, region.left() + column, w);
    RowBands::forEachRow(image.height, [&](int row) {
        const Place down = onSmall(scale, region.top() + row, h);
        const float fy = down.fraction;
        std::uint8_t *pixel = image.pixel(0, row);
        for (const Place &across : columns) {
            const float fx = across.fraction;
            const auto [r00, r10, r01, r11] = cornersOf(smoothLanes, w, across.low, down.low);
            const auto [u00, u10, u01, u11] = cornersOf(weight, w, across.low, down.low);
            Lanes colour = lanesOf(colourOf(pixel));
            colour += (1 - fy) * ((1 - fx) * r00 + fx * r10) + fy * ((1 - fx) * r01 + fx * r11);
            const float u = (1 - fy) * ((1 - fx) * u00 + fx * u10) + fy * ((1 - fx) * u01 + fx * u11);
            if (u > 0.001f)
                colour = (1 - u) * colour + u * lanesOf(edited.sample(across.position, down.position));
            store(pixel, {colour[0], colour[1], colour[2]});
            pixel += 4;
        }
    });
    return float(healed) / float(std::max(w * h, 1));
}

} // namespace EditMatch
