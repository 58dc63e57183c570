/*
 * Checks how a run of photos is split into stacks by the time between neighbours and by how alike
 * they look. The helper stack() turns frames into dates and a distance callback, and can record
 * which pairs were asked for.
 */
#include "KorveloCore/Analysis/Stacks.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// A frame `seconds` after the first, at `distance` from the one before it (the first
// frame's distance is unused); none for a frame whose distance cannot be told.
struct Frame
{
    double seconds;
    std::optional<float> distance;
};

QList<QList<int>> stack(const QList<Frame> &frames, QList<int> *asked = nullptr)
{
    const QDateTime start(QDate(2026, 6, 20), QTime(14, 0), QTimeZone::utc());
    QList<QDateTime> dates;
    for (const Frame &frame : frames)
        dates.append(start.addMSecs(qint64(frame.seconds * 1000)));
    // Pair i is frame i and the one after it, and a frame stores its distance to the one before,
    // hence i + 1.
    return Stacks::build(dates, [&](int i) {
        if (asked)
            asked->append(i);
        return frames[i + 1].distance;
    });
}

} // namespace

TEST(Stacks, GroupsNeighboursCloseInTimeAndLook)
{
    const struct
    {
        const char *name;
        QList<Frame> frames;
        QList<QList<int>> expected;
    } rows[] = {
        {"no frames", {}, {}},
        {"one frame", {{0, {}}}, {{0}}},
        {"10.0 s at 0.3: both bounds count", {{0, {}}, {10.0, 0.3F}}, {{0, 1}}},
        {"10.5 s apart", {{0, {}}, {10.5, 0.1F}}, {{0}, {1}}},
        {"distance 0.31", {{0, {}}, {1, 0.31F}}, {{0}, {1}}},
        {"A-B and B-C close chain though A-C is far", {{0, {}}, {6, 0.25F}, {12, 0.25F}}, {{0, 1, 2}}},
        {"a frame without print splits a burst", {{0, {}}, {1, std::nullopt}, {2, std::nullopt}}, {{0}, {1}, {2}}},
        {"time going back 3 s is a gap of 3 s", {{0, {}}, {-3, 0.1F}}, {{0, 1}}},
        {"not a number fails", {{0, {}}, {1, std::numeric_limits<float>::quiet_NaN()}}, {{0}, {1}}},
        {"two bursts", {{0, {}}, {1, 0.1F}, {2, 0.9F}, {3, 0.05F}}, {{0, 1}, {2, 3}}},
    };
    // Only neighbours are compared: in the chain, A and C are 12 s apart and still share a stack.
    // NaN fails since any comparison with it is false.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(stack(row.frames), row.expected);
    }
}

TEST(Stacks, AsksTheDistanceOnlyOfPairsCloseInTimeInOrder)
{
    QList<int> asked;
    stack({{0, {}}, {1, 0.1F}, {30, 0.1F}, {31, 0.9F}}, &asked);
    // Pair 1 is 29 s apart, so its distance is never asked for. Pair 2 is asked for although 0.9
    // then splits it.
    EXPECT_EQ(asked, (QList<int>{0, 2}));
}
