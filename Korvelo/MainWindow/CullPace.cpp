// The pace of culling in the loupe.
#include "Korvelo/MainWindow/CullPace.h"

#include "Korvelo/MainWindow/Seams/Sheet/SheetPlace.h"

#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

// Estimates the culling time left from the times of the latest moves. noteMove() stores a time for
// each new place, while noteCullPosition() watches for long jumps and remembers the place they
// left, which returnFromJump() hands back. Jumps and pauses are taken out by moving the stored
// times forward together, so the gaps between them stay as they were. timeLeft() works only on the
// list it is given.
constexpr int keptMoves = 51;
constexpr int jumpPositions = 10; // a move farther than this leaves the place culled
constexpr int backWithin = 3;     // coming this close to the place left ends the jump
constexpr double longestGap = 120;
constexpr int fewestGaps = 10;

// Every stored move time moved by the time since the last one, so a pause counts as no
// time spent culling.
void shiftOverPause(QList<QDateTime> &moves, const QDateTime &now)
{
    if (moves.isEmpty())
        return;
    // With moves at 0 s and 4 s and the clock at 64 s, the pause is 60 s and the moves become 60 s
    // and 64 s: the gap stays 4 s and the next one starts now.
    const qint64 pause = moves.last().msecsTo(now);
    for (QDateTime &time : moves)
        time = time.addMSecs(pause);
}

} // namespace

CullPace::CullPace(const SheetPlace &place)
    : m_place(place)
{
}

void CullPace::noteCullPosition(int position)
{
    if (m_lastCullPosition) {
        if (!m_jumpedFrom) {
            // Going from 20 to 31 is 11 positions, so 20 is remembered. Further moves leave it
            // alone until one lands on 18 to 22, which ends the jump.
            if (std::abs(position - *m_lastCullPosition) > jumpPositions)
                m_jumpedFrom = *m_lastCullPosition;
        } else if (std::abs(position - *m_jumpedFrom) < backWithin) {
            m_jumpedFrom.reset();
        }
    }
    m_lastCullPosition = position;
}

void CullPace::noteMove()
{
    // Stack position 12, member 3 gives 12003. Noting the same place twice running counts as one
    // move.
    const qint64 key = qint64(m_place.position()) * 1000 + m_place.member();
    if (key == m_lastMoveKey)
        return;
    m_lastMoveKey = key;
    const QDateTime at = now();
    if (m_lastCullPosition) {
        // Must be measured before noteCullPosition() overwrites the last position.
        const int jump = std::abs(m_place.position() - *m_lastCullPosition);
        noteCullPosition(m_place.position());
        if (jump > jumpPositions && !m_moveTimes.isEmpty()) {
            shiftOverPause(m_moveTimes, at);
            return;
        }
    } else {
        noteCullPosition(m_place.position());
    }
    m_moveTimes.append(at);
    // 51 times give at most 50 gaps; the oldest go first.
    if (m_moveTimes.size() > keptMoves)
        m_moveTimes.remove(0, m_moveTimes.size() - keptMoves);
}

std::optional<int> CullPace::returnFromJump()
{
    const std::optional<int> back = std::exchange(m_jumpedFrom, std::nullopt);
    if (back) {
        pausePace();
        // Without this, the way back would itself be measured as a long jump.
        m_lastCullPosition = back;
    }
    return back;
}

void CullPace::pausePace()
{
    shiftOverPause(m_moveTimes, now());
}

std::optional<QString> CullPace::timeLeft(const QList<QDateTime> &moves, int remaining)
{
    if (remaining <= 0)
        return std::nullopt;
    double sum = 0;
    int gaps = 0;
    for (qsizetype i = 1; i < moves.size(); ++i) {
        const double gap = double(moves[i - 1].msecsTo(moves[i])) / 1000;
        // A gap over two minutes is left out of both the sum and the count, so it doesn't slow the
        // average.
        if (gap > longestGap)
            continue;
        sum += gap;
        ++gaps;
    }
    if (gaps < fewestGaps)
        return std::nullopt;
    // Ten gaps of 3 s with 400 photos remaining give 1200 s, "about 20 min left".
    const double seconds = sum / gaps * remaining;
    if (seconds < 60)
        return QStringLiteral("under a minute left");
    const long minutes = std::lround(seconds / 60);
    if (minutes <= 59)
        return QStringLiteral("about %1 min left").arg(minutes);
    const long hours = minutes / 60;
    // Rounds to the nearest 5 minutes: 97 min gives 1 h 35 min, and 118 min gives a rest of 60,
    // shown as 2 h.
    const long rest = ((minutes % 60) + 2) / 5 * 5;
    if (rest == 0 || rest == 60)
        return QStringLiteral("about %1 h left").arg(rest == 60 ? hours + 1 : hours);
    return QStringLiteral("about %1 h %2 min left").arg(hours).arg(rest);
}

void CullPace::reset()
{
    m_jumpedFrom.reset();
    m_lastCullPosition.reset();
    m_moveTimes.clear();
    // No key of a real place is -1, so the first move on a new sheet counts even at position 0.
    m_lastMoveKey = -1;
}

void CullPace::noteJumpTo(int position)
{
    m_lastCullPosition = position;
    // This is the key of the stack's first member, so noteMove() ignores the landing there.
    m_lastMoveKey = qint64(position) * 1000;
}
