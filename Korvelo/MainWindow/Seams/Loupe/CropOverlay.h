#pragma once

// The crop and clipping overlays over the loupe's picture.
class CropOverlay
{
public:
    virtual ~CropOverlay() = default;

    // Brings them in step with the current photo.
    virtual void refreshCropAndClipping() = 0;
};
