#pragma once

#include <QRectF>
#include <QSizeF>

// Where the loupe's info bar puts its fields, from their fitted sizes. As the bar narrows
// the badge line goes first, then (outside a reference loupe) the zoom label, then the
// file name; the exposure text is cut last. Rectangles are in the bar's coordinates,
// centred vertically, so they read the same y-up and y-down.
//
// Thread: any (pure).
namespace LoupeBarLayout {

struct Fields
{
    double width = 0; // the bar's (and the view's) width
    QSizeF name;
    QSizeF exposure;
    QSizeF badge;
    QSizeF zoomLabel;
    QSizeF zoomControl;
    bool badgeEmpty = true;
    bool reference = false;
};

struct Placed
{
    QRectF name;
    QRectF exposure; // narrower than its text when the text is cut
    QRectF badge;
    QRectF zoomLabel;
    QRectF zoomControl;
    bool nameShown = true;
    bool badgeShown = true;
    bool zoomLabelShown = true; // a reference loupe hides it whatever this says
};

Placed place(const Fields &fields);

} // namespace LoupeBarLayout
