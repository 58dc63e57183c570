#pragma once

#include "Korvelo/PreviewWindow/PreviewLayout.h"

#include <QList>
#include <functional>
#include <QWidget>

class LoupeView;
class PreviewProgress;
class PreviewSidePanel;
class PreviewStrip;
class PreviewToolbar;
class QScrollArea;
class StripDivider;

// The preview window's content: toolbar on top, strip at the left with its divider, side
// panel at the right (scrolling up and down when the window is too short for its
// unfolded sections), progress line under the photos, and one or two photo panes in the
// rest, 2 points apart. Bare, only the photos remain. The strip's width survives restarts
// ("previewStripWidth").
//
// Thread: main thread only.
class PreviewBody : public QWidget
{
    Q_OBJECT

public:
    static constexpr double minStripWidth = 120;
    static constexpr double maxStripWidth = 300;

    explicit PreviewBody(QWidget *parent = nullptr);

    PreviewToolbar *toolbar = nullptr;
    PreviewStrip *strip = nullptr;
    PreviewSidePanel *side = nullptr; // set with holdSide
    PreviewProgress *progress = nullptr;
    QList<LoupeView *> panes; // the current photo first, the reference second
    PreviewLayout layout2 = PreviewLayout::Single;
    bool bare = false;

    double stripWidth() const { return m_stripWidth; }
    StripDivider *divider() const { return m_divider; }
    // Puts `panel` in the scrolling column at the right, as `side`.
    void holdSide(PreviewSidePanel *panel);
    QScrollArea *sideScroll() const { return m_sideScroll; }
    // The stored width: above 0 kept to 120 ... 300, else 150.
    static double storedStripWidth();
    // A drag of the divider to `x`: rounded, kept to 120 ... 300, stored.
    void dividerMoved(double x);

    // Places every part for the current size, layout and bare state.
    void layOut();

    // Laid out again right after a change of size.
    std::function<void()> onLaidOut;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    double m_stripWidth;
    StripDivider *m_divider;
    QScrollArea *m_sideScroll;
};
