#pragma once

#include <QList>

// What the keyboard commands address: the loupe's photo, or the sheet's selection.
class KeyTargets
{
public:
    virtual ~KeyTargets() = default;

    // Whether they address the loupe's photo: loupe mode with the preview window active,
    // or no window active.
    virtual bool previewKey() const = 0;
    // The photos a rating, colour-class or tag command acts on, by index into the sheet's
    // photos.
    virtual QList<int> keyTargets() const = 0;
};
