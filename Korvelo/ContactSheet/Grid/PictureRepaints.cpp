/*
 * Batches picture repaints: each item gets a due time on one clock, the items whose time has come
 * go to the callback as one set, and a single-shot timer waits for the earliest of the rest. Due
 * times count from the last noted paint, so the view has to report both when a paint begins and
 * which items it covered.
 */
#include "Korvelo/ContactSheet/Grid/PictureRepaints.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <utility>

PictureRepaints::PictureRepaints(QWidget *view, std::function<void(const QSet<int> &)> repaint)
    : m_view(view)
    , m_repaint(std::move(repaint))
{
    m_clock.start();
    m_next.setSingleShot(true);
    // A coarse timer may fire up to 5 % late, past the next frame.
    m_next.setTimerType(Qt::PreciseTimer);
    m_next.callOnTimeout([this] { repaintDue(); });
}

void PictureRepaints::add(const QList<int> &items)
{
    // At 60 Hz, with a paint at 100 ms, a change at 105 ms falls due at about 116.7 ms; one at 130
    // ms is already past that and goes out at once below.
    const std::chrono::nanoseconds due = m_lastPaint == std::chrono::nanoseconds::min() ? now() : m_lastPaint + frame();
    for (int item : items) {
        // An item already waiting keeps its earlier time, so a run of changes cannot keep putting
        // it off.
        if (!m_due.contains(item))
            m_due.insert(item, due);
    }
    repaintDue();
}

void PictureRepaints::notePaint()
{
    m_lastPaint = now();
}

void PictureRepaints::painted(int item)
{
    m_due.remove(item);
    if (m_due.isEmpty())
        m_next.stop();
}

void PictureRepaints::clear()
{
    m_due.clear();
    m_next.stop();
}

std::chrono::nanoseconds PictureRepaints::frame() const
{
    const QScreen *screen = m_view->screen();
    const double hertz = screen ? screen->refreshRate() : 0;
    // A rate below 1, or no screen at all, counts as 60 Hz, about 16.67 ms; this also avoids
    // dividing by zero.
    return std::chrono::nanoseconds(qint64(1e9 / (hertz >= 1 ? hertz : 60)));
}

void PictureRepaints::repaintDue()
{
    const std::chrono::nanoseconds at = now();
    QSet<int> due;
    std::chrono::nanoseconds next = std::chrono::nanoseconds::max();
    for (auto it = m_due.begin(); it != m_due.end();) {
        if (it.value() <= at) {
            due.insert(it.key());
            it = m_due.erase(it);
        } else {
            next = std::min(next, it.value());
            ++it;
        }
    }
    if (!due.isEmpty())
        m_repaint(due);
    // The wait is rounded up to whole milliseconds, 11.7 to 12: rounded down, the timer could fire
    // before the item is due and would have to be started again.
    if (m_due.isEmpty())
        m_next.stop();
    else
        m_next.start(std::chrono::ceil<std::chrono::milliseconds>(next - at));
}
