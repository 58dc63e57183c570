/*
 * Splits the dates into runs of neighbouring indices: a pair stays together when its time gap and
 * then its print distance are within bounds, otherwise the later index opens a new group.
 */
#include "KorveloCore/Analysis/Stacks.h"

#include <cmath>

namespace Stacks {

namespace {

bool closeInTime(const QDateTime &first, const QDateTime &second)
{
    // msecsTo gives 0 for an invalid date, which would pass as no gap at all.
    if (!first.isValid() || !second.isValid())
        return false;
    // A step of 10000 ms, forwards or backwards, gives 10.0 and still joins; 10001 ms does not.
    const double gap = std::abs(double(first.msecsTo(second))) / 1000.0;
    return gap <= maxGap;
}

bool lookAlike(const std::optional<float> &distance)
{
    // A distance that is not a number fails the comparison, as it should.
    return distance && *distance <= maxDistance;
}

} // namespace

QList<QList<int>> build(const QList<QDateTime> &dates, const Distance &distance)
{
    QList<QList<int>> groups;
    if (dates.isEmpty())
        return groups;
    groups.append(QList<int>{0});
    for (int i = 0; i + 1 < int(dates.size()); ++i) {
        const int next = i + 1;
        if (closeInTime(dates[i], dates[next]) && lookAlike(distance(i)))
            groups.last().append(next);
        else
            groups.append(QList<int>{next});
    }
    return groups;
}

} // namespace Stacks
