#pragma once

#include "KorveloCore/Support/UnfilledAllocator.h"

#include <QColorSpace>
#include <QElapsedTimer>
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

// Carries the look of an editor's small preview over onto the full-resolution plain
// rendering of the same RAW: the preview is lined up against a shrunken copy (scale, one
// radial distortion term, offset), a grid of local colour matrices indexed by place and
// brightness is fitted from plain to preview, applied at full size, and what it can't
// explain (local retouching) is corrected from the preview itself. Every stage refuses
// rather than guess: the caller then keeps showing the preview.
//
// Pure functions over values; apply and correct split their rows over the global thread
// pool and return when all are done. Any thread may call them.
namespace EditMatch {

// Four floats worked on at once, each lane rounded as a lone float would be.
using Lanes = float __attribute__((vector_size(16)));

// Prints how long each stage took, one line a lap, when asked to (on).
class Clock
{
public:
    explicit Clock(bool on);
    void lap(const QString &label);

private:
    bool m_on;
    QElapsedTimer m_start;
    qint64 m_last = 0;
};

// 8 bits a channel in the memory order blue, green, red, alpha (alpha always 255), rows of
// width × 4 bytes: QImage's premultiplied ARGB32 on this machine. A new one is white.
struct Bitmap
{
    int width = 0;
    int height = 0;
    int row = 0;
    std::vector<std::uint8_t, UnfilledAllocator<std::uint8_t>> data;

    Bitmap() = default;
    Bitmap(int width, int height);
    // A bitmap whose bytes are left unset, for one whose every byte is written next.
    static Bitmap unfilled(int width, int height);
    // The picture in its own colour space, drawn over a bitmap of `size` (its own without
    // one): area-averaged when shrinking, bicubic when enlarging. None for a null image.
    static std::optional<Bitmap> drawn(const QImage &image, std::optional<QSize> size = std::nullopt);
    QImage image(const QColorSpace &space) const;
    // This bitmap area-averaged (or enlarged) to `size`.
    Bitmap resized(QSize size) const;

    QSize size() const { return {width, height}; }
    const std::uint8_t *pixel(int x, int y) const { return data.data() + std::size_t(y) * row + std::size_t(x) * 4; }
    std::uint8_t *pixel(int x, int y) { return data.data() + std::size_t(y) * row + std::size_t(x) * 4; }
    // Red, green and blue from 0 to 1, bilinear; the bitmap is at least 2 × 2.
    std::array<float, 3> sample(float x, float y) const;
};

// Brightness, one float a pixel, row-major.
struct Gray
{
    int w = 0;
    int h = 0;
    std::vector<float> v;

    Gray(int w, int h);
    explicit Gray(const Bitmap &bitmap);
    Gray half() const;
    // The gradient size, smoothed over 3 × 3; the border is 0.
    Gray edges() const;
    float at(int x, int y) const { return v[std::size_t(y) * w + x]; }
};

// Maps a point of the plain picture (w × h) onto the reference:
// q = a × (c + (p − c) × (1 + k1 × ρ²)) − o, c the centre, ρ the distance from it over
// the half-diagonal.
struct Warp
{
    // The centre and half-diagonal of a w × h picture, worked out once for the many points
    // mapped over one picture.
    struct Frame
    {
        float cx = 0;
        float cy = 0;
        float radius2 = 0;

        Frame(int w, int h);
    };

    float a = 1;
    float k1 = 0;
    float ox = 0;
    float oy = 0;

    QPointF map(double x, double y, int w, int h) const;
    // The same as map, in single precision, for one point or for Lanes of points of one row
    // at once; dx and dy from the centre, dy2 is dy × dy.
    template<typename Value>
    std::pair<Value, Value> mapped(Value dx, float dy, float dy2, const Frame &frame) const
    {
        const Value rho2 = frame.radius2 > 0 ? Value((dx * dx + dy2) / frame.radius2) : Value{};
        const Value bend = 1.0f + k1 * rho2;
        return {a * (frame.cx + dx * bend) - ox, a * (frame.cy + dy * bend) - oy};
    }
    QString text() const;
};

// 4 × 3 colour matrices (rows red, green, blue and 1; columns output red, green, blue) at
// gx × gy × gz vertices; the vertex (x, y, z) starts at 12 × ((z × gy + y) × gx + x).
struct Grid
{
    int gx = 0;
    int gy = 0;
    int gz = 0;
    float cs = 1;
    std::vector<float> a;
    // Mean absolute difference, in 8-bit levels, of the grid's output from the reference,
    // and of the plain picture from it before fitting.
    float error = 0;
    float change = 0;
};

struct Result
{
    Bitmap image;
    Warp warp;
    float lineUp = 0;
    Grid grid;
    QRect region;
    float healed = 0;
};

using Matrix44 = std::array<double, 16>;
using Matrix43 = std::array<double, 12>;

// Normalised cross-correlation of the plain picture against the reference under the warp,
// on a lattice of about 60,000 points; −1 when too few fall inside.
float ncc(const Gray &plain, const Gray &reference, const Warp &warp);
std::pair<Warp, float> lineUp(const Bitmap &plain, const Bitmap &preview);
// The reference resampled onto a w × h grid, and where it covered it.
std::pair<Bitmap, std::vector<bool>> align(const Bitmap &preview, QSize size, const Warp &warp);
// The rectangle of the plain picture that the reference covers.
QRectF covered(QSize size, QSize preview, const Warp &warp);
// Ridge-regularised least squares towards `prior`; none for a singular system.
std::optional<Matrix43> solve(Matrix44 A, Matrix43 B, const Matrix43 &prior, double lambda);
std::vector<float> blur(const std::vector<float> &a, int gx, int gy, int gz);
Grid fit(const Bitmap &plain, const Bitmap &edited, const std::vector<bool> *mask, int cells, int bins);
Bitmap apply(const Grid &grid, const Bitmap &bitmap, float scale, std::optional<QRect> region = std::nullopt);
// Adds what the grid leaves unexplained to `image` (the region of the full picture) and
// blends the reference in where that is large; the share of healed pixels.
float correct(Bitmap &image, const Grid &grid, const Bitmap &plainSmall, const Bitmap &edited,
              const std::vector<bool> &mask, float scale, QRect region, std::pair<float, float> heal);
// The refusals of a match: a line-up too weak or implausible, a grid that doesn't explain
// the reference, a reference covering too little of the picture.
bool plausible(const Warp &warp, float score);
bool explains(const Grid &grid);
bool coversEnough(const QRectF &covered, QSize small);
std::optional<Result> match(const Bitmap &plain, const Bitmap &preview, std::optional<QSizeF> cropFraction,
                            Clock *clock = nullptr);

} // namespace EditMatch
