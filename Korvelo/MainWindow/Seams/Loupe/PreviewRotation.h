#pragma once

// The preview window's rotate buttons: the photos addressed turn a quarter.
class PreviewRotation
{
public:
    virtual ~PreviewRotation() = default;

    virtual void previewRotateCW() = 0;
    virtual void previewRotateCCW() = 0;
};
