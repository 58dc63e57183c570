/*
 * Sets fields in from both ends of the bar, then tries the exposure text in the gap between them.
 * Each field given up moves `right` outwards, and the test is asked again. Hidden fields keep
 * their rectangles; only their flags change.
 */
#include "Korvelo/Loupe/LoupeBarLayout.h"

#include "Korvelo/Loupe/LoupeGeometry.h"

#include <algorithm>

namespace LoupeBarLayout {

namespace {

QRectF centred(double x, QSizeF size)
{
    return QRectF(x, (LoupeGeometry::barHeight - size.height()) / 2, size.width(), size.height());
}

} // namespace

Placed place(const Fields &fields)
{
    Placed placed;
    const double width = fields.width;
    placed.zoomControl = centred(width - 12 - fields.zoomControl.width(), fields.zoomControl);
    placed.zoomLabel = centred(placed.zoomControl.left() - 6 - fields.zoomLabel.width(), fields.zoomLabel);
    placed.badge = centred(placed.zoomLabel.left() - 24 - fields.badge.width(), fields.badge);
    placed.name = centred(14, fields.name);

    const double exposureWidth = fields.exposure.width();
    const double rightEnd = fields.reference ? width : placed.zoomLabel.left();
    double right = fields.badgeEmpty ? rightEnd - 12 : placed.badge.left() - 20;
    const auto fits = [&] { return right >= exposureWidth + placed.name.right() + 20; };
    if (!fits()) {
        placed.badgeShown = false;
        right = rightEnd - 12;
    }
    if (!fits() && !fields.reference) {
        placed.zoomLabelShown = false;
        right = placed.zoomControl.left() - 12;
    }
    placed.nameShown = fits();
    const double leftLimit = placed.nameShown ? placed.name.right() + 20 : 14;
    // The text is centred in the whole bar unless its right neighbour pushes it left; the left
    // limit wins over both.
    const double x = std::max(leftLimit, std::min(right - exposureWidth, (width - exposureWidth) / 2));
    // With the name shown the text has room, so cutting happens only without it: from 14 to a
    // right limit of 150, a 200 wide text keeps 136.
    const double shownWidth = x + exposureWidth > right ? std::max(0.0, right - x) : exposureWidth;
    placed.exposure = centred(x, QSizeF(shownWidth, fields.exposure.height()));
    return placed;
}

} // namespace LoupeBarLayout
