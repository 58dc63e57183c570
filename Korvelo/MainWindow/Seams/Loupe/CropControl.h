#pragma once

#include <QString>

// The loupe's crop tool as the keys drive it.
class CropControl
{
public:
    virtual ~CropControl() = default;

    // A key while cropping; true when the crop used it.
    virtual bool cropKey(int key, const QString &text) = 0;
    virtual void turnCropTool(bool on) = 0;
    virtual void toggleCropPreview() = 0;
    // Fits the crop back to its shape.
    virtual void fitCropToShape() = 0;
};
