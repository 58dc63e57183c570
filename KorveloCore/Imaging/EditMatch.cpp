/*
 * Holds the pixel buffers and point mapping that line-up and colour fitting share. A QImage
 * becomes a tightly packed Bitmap through drawn, is resampled or sampled there, and goes back out
 * through image. Line-up turns a Bitmap into Gray, halves it repeatedly into a pyramid, and only
 * then replaces each level with its edges, since half expects plain averages rather than
 * gradients. Warp::Frame keeps the centre and squared half-diagonal, so that mapping many points
 * of one picture doesn't work them out again.
 */
#include "KorveloCore/Imaging/EditMatch.h"

#include "KorveloCore/Support/PixelResize.h"
#include "KorveloCore/Support/RowBands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace EditMatch {

Clock::Clock(bool on)
    : m_on(on)
{
    m_start.start();
}

void Clock::lap(const QString &label)
{
    if (!m_on)
        return;
    const qint64 now = m_start.nsecsElapsed();
    // Laps normally run from the previous one, but "total" runs from construction: laps at 30 and
    // 50 ms print 30 and 20, and "total" at 60 ms prints 60.
    const qint64 since = label == QStringLiteral("total") ? 0 : m_last;
    std::printf("  %s %.0f ms\n", qPrintable(label), double(now - since) / 1e6);
    std::fflush(stdout);
    m_last = now;
}

Bitmap::Bitmap(int width, int height)
    : Bitmap(unfilled(width, height))
{
    std::fill(data.begin(), data.end(), 255);
}

Bitmap Bitmap::unfilled(int width, int height)
{
    Bitmap out;
    // Negative sides become 0 before the multiplication below, where a cast to size_t would turn
    // them into a huge allocation.
    out.width = std::max(width, 0);
    out.height = std::max(height, 0);
    out.row = out.width * 4;
    out.data.resize(std::size_t(out.row) * std::size_t(out.height));
    return out;
}

Bitmap Bitmap::resized(QSize size) const
{
    Bitmap out(size.width(), size.height());
    if (out.data.empty() || data.empty())
        return out;
    // Both images wrap the vectors' memory without copying it, so the resize writes straight into
    // out, and neither vector may be reallocated meanwhile.
    const QImage from(data.data(), width, height, row, QImage::Format_RGB32);
    QImage to(out.data.data(), out.width, out.height, out.row, QImage::Format_RGB32);
    // One side growing is enough to choose the cubic kernel: 100 × 100 to 50 × 120 is not a
    // shrink.
    const bool shrinking = out.width <= width && out.height <= height;
    PixelResize::into(from, to, shrinking ? PixelResize::Kernel::area : PixelResize::Kernel::cubic);
    return out;
}

std::optional<Bitmap> Bitmap::drawn(const QImage &image, std::optional<QSize> size)
{
    if (image.isNull())
        return std::nullopt;
    // Opaque first: a premultiplied pixel is then its own colour, alpha 255 throughout.
    QImage opaque = image.convertToFormat(QImage::Format_RGB32);
    Bitmap own = unfilled(opaque.width(), opaque.height());
    for (int y = 0; y < own.height; ++y)
        std::copy_n(opaque.constScanLine(y), own.row, own.pixel(0, y));
    if (!size || *size == own.size())
        return own;
    return own.resized(*size);
}

QImage Bitmap::image(const QColorSpace &space) const
{
    QImage out(width, height, QImage::Format_ARGB32_Premultiplied);
    // Qt returns a null image for an empty size or a failed allocation, which leaves no scan lines
    // to copy into.
    if (out.isNull())
        return {};
    for (int y = 0; y < height; ++y)
        std::copy_n(pixel(0, y), row, out.scanLine(y));
    out.setColorSpace(space);
    return out;
}

std::array<float, 3> Bitmap::sample(float x, float y) const
{
    x = std::clamp(x, 0.0f, float(width - 1));
    y = std::clamp(y, 0.0f, float(height - 1));
    // Stopping at width - 2 keeps the right-hand neighbour inside the row. At x = 9 in a width of
    // 10, x0 is 8 and fx is 1, which gives exactly the last pixel.
    const int x0 = std::min(width - 2, int(std::floor(x)));
    const int y0 = std::min(height - 2, int(std::floor(y)));
    const float fx = x - float(x0);
    const float fy = y - float(y0);
    const std::uint8_t *p00 = pixel(x0, y0);
    const std::uint8_t *p10 = pixel(x0 + 1, y0);
    const std::uint8_t *p01 = pixel(x0, y0 + 1);
    const std::uint8_t *p11 = pixel(x0 + 1, y0 + 1);
    std::array<float, 3> rgb{};
    for (int channel = 0; channel < 3; ++channel) {
        const int byte = 2 - channel;
        const float top = (1 - fx) * float(p00[byte]) + fx * float(p10[byte]);
        const float bottom = (1 - fx) * float(p01[byte]) + fx * float(p11[byte]);
        rgb[std::size_t(channel)] = ((1 - fy) * top + fy * bottom) / 255.0f;
    }
    return rgb;
}

Gray::Gray(int w, int h)
    : w(w)
    , h(h)
    , v(std::size_t(std::max(w, 0)) * std::size_t(std::max(h, 0)), 0.0f)
{
}

Gray::Gray(const Bitmap &bitmap)
    : Gray(bitmap.width, bitmap.height)
{
    RowBands::forEachRow(h, [&](int y) {
        for (int x = 0; x < w; ++x) {
            const std::uint8_t *p = bitmap.pixel(x, y);
            v[std::size_t(y) * w + x] = float(p[0]) / 255.0f * 0.25f + float(p[1]) / 255.0f * 0.5f + float(p[2]) / 255.0f * 0.25f;
        }
    });
}

Gray Gray::half() const
{
    // An odd last column or row is dropped: a width of 5 gives 2, read from columns 0 to 3.
    Gray out(w < 2 ? 1 : w / 2, h < 2 ? 1 : h / 2);
    const std::size_t last = v.size() - 1;
    // The cap matters when a side is 1 pixel long and still yields one output pixel: the 2 × 2
    // block then reaches past the end and repeats the last value.
    const auto value = [&](std::size_t index) { return v[std::min(index, last)]; };
    RowBands::forEachRow(out.h, [&](int y) {
        for (int x = 0; x < out.w; ++x) {
            const std::size_t k = std::size_t(2 * y) * w + std::size_t(2 * x);
            out.v[std::size_t(y) * out.w + x] = (value(k) + value(k + 1) + value(k + w) + value(k + w + 1)) / 4.0f;
        }
    });
    return out;
}

Gray Gray::edges() const
{
    Gray gradient(w, h);
    RowBands::forEachRow(h - 2, [&](int row) {
        const int y = row + 1;
        for (int x = 1; x + 1 < w; ++x)
            gradient.v[std::size_t(y) * w + x] = std::abs(at(x + 1, y) - at(x - 1, y)) + std::abs(at(x, y + 1) - at(x, y - 1));
    });
    // The smoothing reads the rows above and below, so it needs the finished gradient and a
    // separate output. Beside the border it averages in zeros: five of the nine values at (1, 1).
    Gray out(w, h);
    RowBands::forEachRow(h - 2, [&](int row) {
        const int y = row + 1;
        for (int x = 1; x + 1 < w; ++x) {
            float sum = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    sum += gradient.at(x + dx, y + dy);
            out.v[std::size_t(y) * w + x] = sum / 9.0f;
        }
    });
    return out;
}

Warp::Frame::Frame(int w, int h)
    : cx(float(w - 1) / 2)
    , cy(float(h - 1) / 2)
{
    const float radius = std::sqrt(cx * cx + cy * cy);
    // A 7 × 9 picture has its centre at (3, 4) and radius2 25, so rho2 is 1 at the corner pixels.
    // A 1 × 1 picture gives 0, for which mapped skips the division.
    radius2 = radius * radius;
}

QPointF Warp::map(double x, double y, int w, int h) const
{
    const Frame frame(w, h);
    const float dx = float(x) - frame.cx;
    const float dy = float(y) - frame.cy;
    const auto [qx, qy] = mapped(dx, dy, dy * dy, frame);
    return {qx, qy};
}

QString Warp::text() const
{
    return QString::asprintf("scale %.4f k1 %.4f offset %.1f,%.1f", double(a), double(k1), double(ox), double(oy));
}

} // namespace EditMatch
