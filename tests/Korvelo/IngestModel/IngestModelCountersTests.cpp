/*
 * Checks the line on the time left that is made from each card's bytes, state and start. The
 * present moment is passed in, so even the clock times in the texts can be compared exactly.
 */
#include "Korvelo/IngestModel/Sources/RunStatus.h"

#include <gtest/gtest.h>

namespace {

using ProgressState = SourceProgress::State;

const QDateTime now(QDate(2031, 5, 1), QTime(14, 5, 30));

// A card `elapsed` seconds into copying, `done` of `total` bytes.
SourceProgress card(double elapsed, qint64 done, qint64 total, ProgressState state = ProgressState::copying)
{
    SourceProgress progress;
    progress.state = state;
    progress.bytesDone = done;
    progress.bytesTotal = total;
    progress.started = now.addMSecs(-qint64(elapsed * 1000));
    return progress;
}

// At 85 MB/s, `remaining` seconds after `elapsed` seconds of copying.
SourceProgress at85(double elapsed, double remaining)
{
    // at85(155, 90) gives 13,175 of 20,825 MB, which is shown as 63%.
    return card(elapsed, qint64(elapsed * 85e6), qint64((elapsed + remaining) * 85e6));
}

} // namespace

TEST(IngestTimeLeft, readsAsTheWindowShowsIt)
{
    // The first two rows have copied for too short a time or too few bytes for an estimate, so
    // only the percentage is shown. 3,725 s is 1 h 2 min 5 s, and 100 of 3,825 s is 2.6%, cut to
    // 2%. Counting the card that is backing up would turn 63% into 70%.
    const struct
    {
        const char *what;
        QList<SourceProgress> cards;
        std::optional<QString> text;
    } cases[] = {
        {"3 s in", {card(3, 300'000'000, 1'000'000'000)}, "Working out the time left… 30%"},
        {"40 MB copied", {card(60, 40'000'000, 100'000'000)}, "Working out the time left… 40%"},
        {"90 s left", {at85(155, 90)}, "About 2 minutes left (done around 14:07) · 63% · 85 MB/s"},
        {"3,725 s left", {at85(100, 3725)}, "About 1 h 02 min left (done around 15:07) · 2% · 85 MB/s"},
        {"30 s left", {at85(270, 30)}, "Under a minute left (done around 14:06) · 90% · 85 MB/s"},
        {"a card backing up drops out",
         {at85(155, 90), card(155, 5'000'000'000, 5'000'000'000, ProgressState::backingUp)},
         "About 2 minutes left (done around 14:07) · 63% · 85 MB/s"},
        {"a failed card drops out", {card(155, 5, 10, ProgressState::failed)}, std::nullopt},
        {"nothing to count", {card(10, 0, 0)}, std::nullopt},
        {"no card has begun", {SourceProgress{.bytesTotal = 10}}, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RunStatus::timeLeftText(c.cards, now), c.text) << c.what;
}
