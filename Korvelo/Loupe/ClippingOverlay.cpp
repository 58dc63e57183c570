/*
 * Marks the clipped pixels of a picture on a transparent layer of the same size. The levels are
 * clamped, the picture is brought to sRGB and 32-bit pixels, and one pass then writes a colour
 * only where a level is met.
 */
#include "Korvelo/Loupe/ClippingOverlay.h"

#include <QColorSpace>

#include <algorithm>

QImage ClippingOverlay::make(const QImage &picture, int highlight, int shadow, int segment)
{
    const bool highlights = segment == ClippingOverlay::highlights || segment == both;
    const bool shadows = segment == ClippingOverlay::shadows || segment == both;
    if (picture.isNull() || (!highlights && !shadows))
        return {};
    highlight = std::clamp(highlight, 0, 255);
    shadow = std::clamp(shadow, 0, 255);

    // The levels are 8-bit sRGB values: the picture is compared as shown.
    QImage rgb = picture.colorSpace().isValid() && picture.colorSpace() != QColorSpace::SRgb
                     ? picture.convertedToColorSpace(QColorSpace::SRgb)
                     : picture;
    rgb = rgb.convertToFormat(QImage::Format_RGB32);
    QImage overlay(rgb.size(), QImage::Format_ARGB32_Premultiplied);
    if (rgb.isNull() || overlay.isNull())
        return {};
    // A new QImage holds undefined pixels, and the loop writes only the marked ones.
    overlay.fill(Qt::transparent);
    overlay.setColorSpace(QColorSpace::SRgb);

    const QRgb red = qRgb(255, 0, 0);
    const QRgb blue = qRgb(0, 80, 255);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        auto *out = reinterpret_cast<QRgb *>(overlay.scanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            // The largest channel answers both tests: one channel reaching the highlight level is
            // enough, while all must be under the shadow level. With levels 250 and 5, (255, 10,
            // 0) turns red and (3, 5, 0) blue.
            const int largest = std::max({qRed(in[x]), qGreen(in[x]), qBlue(in[x])});
            if (highlights && largest >= highlight)
                out[x] = red;
            else if (shadows && largest <= shadow)
                out[x] = blue;
        }
    }
    return overlay;
}
