#pragma once

#include <QSizeF>
#include <QString>

#include <optional>

// What the reference pane takes from the loupe beside it: the zoom amount and the width it
// refers to, so that both panes show the same amount, a photo's exposure readout, and the
// storing of the side panel's settings when lock scrolling flips.
class LoupeShared
{
public:
    virtual ~LoupeShared() = default;

    // 1 is one photo pixel per screen pixel.
    virtual double zoomAmount() const = 0;
    // Of photo `photo` when `picture` is a smaller preview of it; none when the picture
    // counts as full size.
    virtual std::optional<double> fullWidth(int photo, QSizeF picture) const = 0;
    // The cached readout, else one built from the photo's facts, else empty after asking
    // for a read.
    virtual QString exposureText(const QString &url) = 0;
    virtual void lockToggled() = 0;
};
