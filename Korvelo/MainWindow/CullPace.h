#pragma once

#include "Korvelo/MainWindow/Seams/Loupe/CullPositions.h"
#include "Korvelo/MainWindow/Seams/Loupe/PaceJumps.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class SheetPlace;

// The pace of culling in the loupe. A jump far across the sheet, and a pause, count as no
// time spent culling. It reads where the user is from the place it is given.
//
// Threads: main thread only.
class CullPace : public CullPositions, public PaceJumps
{
public:
    explicit CullPace(const SheetPlace &place);

    // Culling pace: moves noted while culling in the loupe give an estimate of the time left.
    void noteCullPosition(int position) override;
    void noteMove();
    void pausePace();
    static std::optional<QString> timeLeft(const QList<QDateTime> &moves, int remaining);
    // A new sheet starts with no pace.
    void reset();
    // A jump the user asked for: the place it lands on is where culling goes on, and the
    // jump is no move.
    void noteJumpTo(int position);
    // Going back to the place the jump left: culling goes on there, paused meanwhile.
    // Gives that place, none when there was no jump.
    std::optional<int> returnFromJump() override;

    // The moves the pace counts, and the place a jump across the sheet left.
    const QList<QDateTime> &moveTimes() const { return m_moveTimes; }
    std::optional<int> jumpedFrom() const override { return m_jumpedFrom; }
    // Takes `moves` as the moves made so far: the self-tests set a pace without waiting it out.
    void setMoveTimes(QList<QDateTime> moves) { m_moveTimes = std::move(moves); }
    // The clock the pace reads; tests set their own.
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };

private:
    const SheetPlace &m_place;
    std::optional<int> m_jumpedFrom;
    std::optional<int> m_lastCullPosition;
    QList<QDateTime> m_moveTimes;
    qint64 m_lastMoveKey = -1;
};
