#pragma once

#include <QList>

#include <functional>

class Orientation;

// Turns photos of the shown sheet, as one undo step.
class PhotoTurns
{
public:
    virtual ~PhotoTurns() = default;

    // Each photo, by index into the sheet's photos, from its orientation to
    // transform(orientation).
    virtual void rotate(const QList<int> &indexes, const std::function<Orientation(Orientation)> &transform) = 0;
};
