#pragma once

#include "Korvelo/PreviewWindow/PreviewLayout.h"

// The loupe's moves through the sheet and its layout, as the keys drive them.
class LoupeStepping
{
public:
    virtual ~LoupeStepping() = default;

    // Opens the loupe at visible position `position`.
    virtual void showLoupe(int position) = 0;
    // Moves the loupe `delta` visible positions.
    virtual void step(int delta) = 0;
    // Jumps to visible position `position` without the culling pace counting the jump as a
    // move.
    virtual void jumpInPreview(int position) = 0;
    // Shows another member of the current stack.
    virtual void selectInStack(int member) = 0;
    // Zooms the loupe back out to the fitted picture.
    virtual void leaveZoom() = 0;
    // Brings the preview's strip in step with the current position.
    virtual void rebuildStrip() = 0;
    virtual void setPreviewLayout(PreviewLayout layout) = 0;
    // The loupe's photo joins the selection, or leaves it.
    virtual void previewSelect() = 0;
    virtual void previewDeselect() = 0;
    // The preview toolbar's moves that would go nowhere now greyed, each saying why.
    virtual void refreshToolReasons() = 0;
};
