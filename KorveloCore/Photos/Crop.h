#pragma once

#include "KorveloCore/Imaging/Orientation.h"

#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

// A photo's crop as Camera Raw keeps it: edges as fractions of the stored (unturned)
// image and a straightening angle in degrees. Because the edges belong to the stored
// image, turning or mirroring a photo leaves its crop alone; only the rectangle shown
// over the turned picture follows the orientation.
//
// Rectangles are in the unit square of the displayed picture, origin upper left, y down;
// `size` is the displayed picture's size in pixels. Pure; any thread.
struct Crop
{
    double top = 0;
    double left = 0;
    double bottom = 1;
    double right = 1;
    double angle = 0;

    // The rectangle over the displayed picture and the angle it is turned by.
    struct Shown
    {
        QRectF rect;
        double angle = 0;
    };

    // Covers the whole picture without straightening, which means no crop at all.
    bool isFull() const;

    // The crop over the displayed picture, ignoring the angle.
    QRectF displayRect(Orientation orientation) const;
    // Back from a displayed rectangle; the edges are limited to 0...1.
    static Crop fromDisplay(const QRectF &rect, Orientation orientation, double angle);

    // With straightening: in the displayed picture turned by `angle` about its centre,
    // the crop is the upright `rect`.
    Shown shown(Orientation orientation, const QSizeF &size) const;
    static Crop fromShown(const QRectF &rect, double angle, Orientation orientation, const QSizeF &size);

    // ---- the crop in XMP text, as Camera Raw keeps it (Crop_XMP.cpp) ----
    // None when the text says there is no crop, holds a crop another program already
    // applied to the pixels, lacks an edge, or the crop is full.
    static std::optional<Crop> read(const QString &xmp);
    // The text with the crop written (edges "%.6f", angle "%.4f") or removed.
    static QString patch(const QString &xmp, const std::optional<Crop> &crop);
    // Whether the text holds Camera Raw settings other than the crop's own.
    static bool hasOtherDevelopSettings(const QString &xmp);

    friend bool operator==(const Crop &a, const Crop &b) = default;
};
