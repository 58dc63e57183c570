#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QSet>
#include <QTimer>

#include <chrono>
#include <functional>

class QWidget;

// The cells whose pictures changed (a thumbnail or its fitted copy arrived), repainted
// together at most once per frame of the screen. Thumbnails come back from the workers one
// by one, each in its own turn of the event loop: a repaint for each would paint and hand
// the window to the display several times within one frame, of which the screen shows the
// last alone. So a change is repainted a frame after the view's last paint before it: at
// once when that paint is a frame old, and never later than a frame after the change. A
// paint that covers a waiting cell's picture anyway (the next frame of a scroll) takes the
// cell up, and it is not painted again.
//
// Thread: main thread only.
class PictureRepaints
{
public:
    // `repaint` dirties the pictures of the items it is given; the frame is `view`'s
    // screen's.
    PictureRepaints(QWidget *view, std::function<void(const QSet<int> &items)> repaint);

    void add(const QList<int> &items);
    // The view began a paint.
    void notePaint();
    bool isWaiting(int item) const { return m_due.contains(item); }
    // The item's picture was painted as it is now.
    void painted(int item);
    // The items stand for other photos: nothing waits any more.
    void clear();

private:
    std::chrono::nanoseconds frame() const;
    std::chrono::nanoseconds now() const { return std::chrono::nanoseconds(m_clock.nsecsElapsed()); }
    // Repaints the items whose time has come and waits for the next.
    void repaintDue();

    QWidget *m_view;
    std::function<void(const QSet<int> &)> m_repaint;
    QElapsedTimer m_clock;
    std::chrono::nanoseconds m_lastPaint = std::chrono::nanoseconds::min();
    QHash<int, std::chrono::nanoseconds> m_due; // by item, on m_clock
    QTimer m_next;
};
