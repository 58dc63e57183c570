#pragma once

class Orientation;

// How each photo of the shown sheet is turned as shown: its own orientation, else its
// file's.
class ShownOrientations
{
public:
    virtual ~ShownOrientations() = default;

    // Of photo `photo`, by index into the sheet's photos.
    virtual Orientation shownOrientation(int photo) = 0;
};
