/*
 * Reads the thread's processor time at each timeout of a zero-interval timer and keeps the largest
 * difference between neighbouring readings. start() clears the maximum and takes the first
 * reading; stop() takes the last, and does nothing when the timer isn't running.
 */
#include "tests/support/EventLoopGaps.h"

#include <QFile>

#include <algorithm>

EventLoopGaps::EventLoopGaps()
{
    m_turns.setInterval(0);
    QObject::connect(&m_turns, &QTimer::timeout, &m_turns, [this] { turn(); });
}

void EventLoopGaps::start()
{
    m_longest = {};
    m_ranAtTurn = timeOnProcessor();
    m_turns.start();
}

void EventLoopGaps::stop()
{
    if (!m_turns.isActive())
        return;
    turn();
    m_turns.stop();
}

void EventLoopGaps::turn()
{
    const qint64 ran = timeOnProcessor();
    const qint64 gap = ran - m_ranAtTurn;
    m_ranAtTurn = ran;
    // The cast truncates, so a gap of 1,999,999 ns counts as 1 ms.
    m_longest = std::max(m_longest, std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::nanoseconds(gap)));
}

qint64 EventLoopGaps::timeOnProcessor()
{
    // "time on a processor, time waiting on a run queue, time slices", in nanoseconds.
    QFile statistics(QStringLiteral("/proc/thread-self/schedstat"));
    if (!statistics.open(QIODevice::ReadOnly))
        return 0;
    return statistics.readAll().split(' ').value(0).toLongLong();
}
