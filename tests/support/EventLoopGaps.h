#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <chrono>

// The longest the calling thread went between two turns of its event loop, less the time
// it stood waiting for a processor meanwhile: what a window's user feels of the thread's
// own work and waits, whatever else keeps the machine busy. A timer of no interval marks
// every turn; the waits for a processor come from the kernel's scheduler statistics.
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
    // Nanoseconds this thread has waited for a processor since it began.
    static qint64 waitedForProcessor();

    QTimer m_turns;
    QElapsedTimer m_sinceTurn;
    qint64 m_waitedAtTurn = 0;
    std::chrono::milliseconds m_longest{0};
};
