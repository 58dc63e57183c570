#pragma once

#include <QTimer>

#include <chrono>

// The most time the calling thread spent on a processor between two turns of its event
// loop: the thread's own work that a window's user would feel, whatever else keeps the
// machine busy. Wall time would also count the waits for a processor and for other
// processes the machine starves in turn (the X server answering a repaint), which a busy
// machine stretches past any bound. A timer of no interval marks every turn; the time on a
// processor comes from the kernel's scheduler statistics.
//
// Thread: the one whose loop it measures.
class EventLoopGaps
{
public:
    EventLoopGaps();

    // From now on: the moment counts as a turn.
    void start();
    // The gap up to now counts, and no later one.
    void stop();
    std::chrono::milliseconds longest() const { return m_longest; }

private:
    void turn();
    // Nanoseconds this thread has run on a processor since it began.
    static qint64 timeOnProcessor();

    QTimer m_turns;
    qint64 m_ranAtTurn = 0;
    std::chrono::milliseconds m_longest{0};
};
