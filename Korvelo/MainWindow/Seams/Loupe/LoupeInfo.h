#pragma once

// What the loupe tells of its photo: the loupe bar and stack panel, and the side panel's
// face strip with its picks.
class LoupeInfo
{
public:
    virtual ~LoupeInfo() = default;

    // Fills the loupe bar (name and place, exposure, badges) and the stack panel.
    virtual void updateLoupeInfo() = 0;
    // Fills the face strip with the current stack's frames around the current one.
    virtual void refreshFaceStrip() = 0;
    // The face strip's pick: shows the stack member in that cell, keeping the zoom.
    virtual void pickFaceCell(int cell) = 0;
};
