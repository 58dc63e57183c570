#pragma once

// The preview window's chrome around the loupe's picture: title, progress, zoom read-outs,
// info text and histogram.
class PreviewChrome
{
public:
    virtual ~PreviewChrome() = default;

    // Brings it in step with the current photo and zoom.
    virtual void refreshPreviewChrome() = 0;
};
