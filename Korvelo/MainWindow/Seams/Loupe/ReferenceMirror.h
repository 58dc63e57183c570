#pragma once

#include <QPointF>

// The reference pane following the loupe's zoom under lock scrolling in two panes.
class ReferenceMirror
{
public:
    virtual ~ReferenceMirror() = default;

    // The main pane zoomed at `fraction`.
    virtual void mirrorZoom(QPointF fraction) = 0;
    // Both panes go back to fit.
    virtual void mirrorEndZoom() = 0;
};
