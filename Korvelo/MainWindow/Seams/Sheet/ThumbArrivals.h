#pragma once

class QString;

// The contact sheet's cells repainting a delivered thumbnail.
class ThumbArrivals
{
public:
    virtual ~ThumbArrivals() = default;

    // The cells showing the photo of `file` repaint.
    virtual void thumbReady(const QString &file) = 0;
};
