// The colour half of a match: a grid of local colour matrices fitted from plain to
// reference on the small pictures, applied at full size, and the correction of what the
// grid leaves over.
#include "KorveloCore/Imaging/EditMatch.h"

#include "KorveloCore/Support/RowBands.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace EditMatch {

namespace {

const Matrix43 identity{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};

using Rgb = std::array<float, 3>;

Rgb colourOf(const std::uint8_t *pixel)
{
    return {float(pixel[2]) / 255.0f, float(pixel[1]) / 255.0f, float(pixel[0]) / 255.0f};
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
std::pair<int, float> lower(float position, int count, bool capFraction)
{
    const int low = std::min(count - 2, int(std::floor(position)));
    const float fraction = position - float(low);
    return {low, capFraction ? std::min(fraction, 1.0f) : fraction};
}

// Each triple the mean of the triples within `radius` along the row, then along the column.
std::vector<Rgb> boxMean(const std::vector<Rgb> &values, int w, int h, int radius)
{
    std::vector<Rgb> across(values.size());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            Rgb sum{};
            int count = 0;
            for (int i = std::max(0, x - radius); i <= std::min(w - 1, x + radius); ++i, ++count)
                for (int c = 0; c < 3; ++c)
                    sum[std::size_t(c)] += values[std::size_t(y) * w + i][std::size_t(c)];
            for (float &channel : sum)
                channel /= float(count);
            across[std::size_t(y) * w + x] = sum;
        }
    }
    std::vector<Rgb> down(values.size());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            Rgb sum{};
            int count = 0;
            for (int i = std::max(0, y - radius); i <= std::min(h - 1, y + radius); ++i, ++count)
                for (int c = 0; c < 3; ++c)
                    sum[std::size_t(c)] += across[std::size_t(i) * w + x][std::size_t(c)];
            for (float &channel : sum)
                channel /= float(count);
            down[std::size_t(y) * w + x] = sum;
        }
    }
    return down;
}

template<typename Field>
auto bilinearAt(const Field &field, int w, float x, float y, int x0, int y0)
{
    const float fx = x - float(x0);
    const float fy = y - float(y0);
    const auto at = [&](int i, int j) { return field[std::size_t(j) * w + i]; };
    return std::make_tuple(at(x0, y0), at(x0 + 1, y0), at(x0, y0 + 1), at(x0 + 1, y0 + 1), fx, fy);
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
    std::vector<Normal> local(vertices);
    Normal global;
    double difference = 0;
    double n = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (mask && !(*mask)[std::size_t(y) * w + x])
                continue;
            const Rgb p = colourOf(plain.pixel(x, y));
            const Rgb t = colourOf(edited.pixel(x, y));
            difference += std::abs(p[0] - t[0]) + std::abs(p[1] - t[1]) + std::abs(p[2] - t[2]);
            n += 1;
            const std::array<double, 4> f{p[0], p[1], p[2], 1};
            global.add(f, t, 1);
            const auto [x0, fx] = lower(float(x) / grid.cs, grid.gx, false);
            const auto [y0, fy] = lower(float(y) / grid.cs, grid.gy, false);
            const auto [z0, fz] = lower(brightness(p) * float(bins), grid.gz, false);
            for (int corner = 0; corner < 8; ++corner) {
                const int dx = corner & 1, dy = (corner >> 1) & 1, dz = (corner >> 2) & 1;
                const double weight = double(dx ? fx : 1 - fx) * double(dy ? fy : 1 - fy) * double(dz ? fz : 1 - fz);
                if (weight > 0)
                    local[std::size_t(((z0 + dz) * grid.gy + y0 + dy) * grid.gx + x0 + dx)].add(f, t, weight);
            }
        }
    }
    n = std::max(n, 1.0);
    const Matrix43 overall = solve(global.ff, global.ft, identity, n * 1e-6).value_or(identity);
    const double lambda = n * 0.02 / (double(grid.gx) * grid.gy * bins);
    grid.a.resize(vertices * 12);
    for (std::size_t vertex = 0; vertex < vertices; ++vertex) {
        const Matrix43 m = solve(local[vertex].ff, local[vertex].ft, overall, lambda).value_or(overall);
        for (std::size_t k = 0; k < 12; ++k)
            grid.a[vertex * 12 + k] = float(m[k]);
    }
    grid.a = blur(blur(grid.a, grid.gx, grid.gy, grid.gz), grid.gx, grid.gy, grid.gz);
    grid.change = float(difference / (3 * n) * 255);

    const Bitmap out = apply(grid, plain, 1);
    double error = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (mask && !(*mask)[std::size_t(y) * w + x])
                continue;
            for (int byte = 0; byte < 3; ++byte)
                error += std::abs(int(out.pixel(x, y)[byte]) - int(edited.pixel(x, y)[byte]));
        }
    }
    grid.error = float(error / (3 * n));
    return grid;
}

Bitmap apply(const Grid &grid, const Bitmap &bitmap, float scale, std::optional<QRect> region)
{
    const QRect area = region.value_or(QRect(0, 0, bitmap.width, bitmap.height));
    Bitmap out(area.width(), area.height());
    const int sliceSize = grid.gx * grid.gz * 12;
    const auto at = [&](int x, int y, int z) { return std::size_t(12) * std::size_t((z * grid.gy + y) * grid.gx + x); };
    RowBands::forEachRow(out.height, [&](int row) {
        const int Y = area.top() + row;
        const auto [y0, fy] = lower(std::max(0.0f, (scale * (float(Y) + 0.5f) - 0.5f) / grid.cs), grid.gy, true);
        std::vector<float> slice(static_cast<std::size_t>(sliceSize));
        for (int z = 0; z < grid.gz; ++z)
            for (int x = 0; x < grid.gx; ++x)
                for (std::size_t k = 0; k < 12; ++k)
                    slice[std::size_t((z * grid.gx + x) * 12) + k] =
                        (1 - fy) * grid.a[at(x, y0, z) + k] + fy * grid.a[at(x, y0 + 1, z) + k];
        for (int column = 0; column < out.width; ++column) {
            const int X = area.left() + column;
            const Rgb p = colourOf(bitmap.pixel(X, Y));
            const auto [x0, fx] = lower(std::max(0.0f, (scale * (float(X) + 0.5f) - 0.5f) / grid.cs), grid.gx, true);
            const auto [z0, fz] = lower(float(grid.gz - 1) * brightness(p), grid.gz, true);
            Rgb result{};
            for (int corner = 0; corner < 4; ++corner) {
                const int dx = corner & 1, dz = corner >> 1;
                const float weight = (dx ? fx : 1 - fx) * (dz ? fz : 1 - fz);
                const float *m = slice.data() + ((z0 + dz) * grid.gx + x0 + dx) * 12;
                for (int c = 0; c < 3; ++c)
                    result[std::size_t(c)] += weight * (p[0] * m[c] + p[1] * m[3 + c] + p[2] * m[6 + c] + m[9 + c]);
            }
            store(out.pixel(column, row), result);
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
    std::vector<Rgb> residual(std::size_t(w) * h);
    std::vector<Rgb> size(residual.size());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::size_t i = std::size_t(y) * w + x;
            if (!mask[i])
                continue;
            const Rgb e = colourOf(edited.pixel(x, y));
            const Rgb g = colourOf(graded.pixel(x, y));
            for (std::size_t c = 0; c < 3; ++c) {
                residual[i][c] = e[c] - g[c];
                size[i][c] = std::abs(residual[i][c]);
            }
        }
    }
    const std::vector<Rgb> smooth = boxMean(boxMean(residual, w, h, 1), w, h, 1);
    const std::vector<Rgb> spread = boxMean(size, w, h, 2);
    std::vector<float> weight(spread.size());
    int healed = 0;
    for (std::size_t i = 0; i < spread.size(); ++i) {
        const float m = std::max({spread[i][0], spread[i][1], spread[i][2]});
        const float t = std::clamp((m - heal.first) / (heal.second - heal.first), 0.0f, 1.0f);
        weight[i] = t * t * (3 - 2 * t);
        healed += weight[i] > 0.5f ? 1 : 0;
    }

    RowBands::forEachRow(image.height, [&](int row) {
        const float sy = std::clamp(scale * (float(region.top() + row) + 0.5f) - 0.5f, 0.0f, float(h - 1));
        const int y0 = std::min(h - 2, int(std::floor(sy)));
        for (int column = 0; column < image.width; ++column) {
            const float sx = std::clamp(scale * (float(region.left() + column) + 0.5f) - 0.5f, 0.0f, float(w - 1));
            const int x0 = std::min(w - 2, int(std::floor(sx)));
            const auto [r00, r10, r01, r11, fx, fy] = bilinearAt(smooth, w, sx, sy, x0, y0);
            const auto [u00, u10, u01, u11, gx, gy] = bilinearAt(weight, w, sx, sy, x0, y0);
            std::uint8_t *pixel = image.pixel(column, row);
            Rgb colour = colourOf(pixel);
            for (std::size_t c = 0; c < 3; ++c)
                colour[c] += (1 - fy) * ((1 - fx) * r00[c] + fx * r10[c]) + fy * ((1 - fx) * r01[c] + fx * r11[c]);
            const float u = (1 - gy) * ((1 - gx) * u00 + gx * u10) + gy * ((1 - gx) * u01 + gx * u11);
            if (u > 0.001f) {
                const Rgb e = edited.sample(sx, sy);
                for (std::size_t c = 0; c < 3; ++c)
                    colour[c] = (1 - u) * colour[c] + u * e[c];
            }
            store(pixel, colour);
        }
    });
    return float(healed) / float(std::max(w * h, 1));
}

} // namespace EditMatch
