#pragma once

#include <QByteArray>
#include <QImage>
#include <QRectF>

#include <optional>

// A grey copy of a picture for the frame measures: 8-bit values row by row from the top,
// each row exactly width bytes. Made once per picture and size, read many times, never
// changed; any thread.
class Grayscale
{
public:
    struct Exposure
    {
        double highlights = 0; // share of values of 250 or more
        double shadows = 0;    // share of the others at 5 or less
        double meanLuma = 0;   // mean value over 255
        friend bool operator==(const Exposure &, const Exposure &) = default;
    };

    // The picture scaled so its longest side is at most `maxPixel` (never enlarged), or
    // at its own size without one; each side at least 1 pixel.
    Grayscale(const QImage &picture, std::optional<int> maxPixel);

    int width() const { return m_width; }
    int height() const { return m_height; }
    int at(int x, int y) const { return quint8(m_pixels[y * m_width + x]); }

    // How sharp a region is, 0 or more: the variance of the Laplacian over the variance
    // of the grey values plus 25, so contrast alone does not pass for focus. The region
    // is in fractions of the picture with the origin at the bottom left, measured one
    // pixel inside the picture's edge; a region under 9 pixels either way gives 0.
    double sharpness(const QRectF &region) const;
    Exposure exposure() const;

private:
    int m_width = 1;
    int m_height = 1;
    QByteArray m_pixels;
};
