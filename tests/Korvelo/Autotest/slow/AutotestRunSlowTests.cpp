/*
 * Launches the real program once on 300 photos in bursts and checks its timing report line by
 * line. The fixture makes the folder, starts the program and splits its output, and the test then
 * matches each kind of line by pattern. It checks counts and the lines' form, not how fast the
 * program was.
 */
#include "tests/Korvelo/Autotest/desktop/AutotestRun.h"

#include <gtest/gtest.h>

// The whole timed run on an event's worth of bursts: the standard holds of 300 frames, the
// zooms, the stacks and the grid.
TEST_F(AutotestRun, MeasuresCullingOnThreeHundredPhotosInBursts)
{
    // Fifty bursts of six give the 300 photos, the 50 stacks and the "largest 6" expected below.
    QList<Burst> bursts;
    for (int burst = 0; burst < 50; ++burst)
        bursts.append({burst, 6});
    const QString folder = burstsFolder(bursts);
    if (folder.isEmpty())
        GTEST_SKIP() << "the photographs of mate-backgrounds are missing";
    run.setVariable(QStringLiteral("KV_ZOOM"), QStringLiteral("2"));
    run.setVariable(QStringLiteral("KV_PATTERN"), QStringLiteral("1"));
    const Answer answer = launch({QStringLiteral("--autotest"), folder, QStringLiteral("--stacked")}, std::chrono::minutes(4));
    const QString all = answer.lines.join(u'\n');

    for (const char *rate : {"25", "33"}) {
        const QStringList holds = matching(answer.lines, QStringLiteral("hold → at %1/s for 300 frames .*").arg(rate));
        // Asserted, since holds[0] is read next.
        ASSERT_EQ(holds.size(), 1) << rate << "\n" << all.toStdString();
        EXPECT_EQ(holdTotal(holds[0]), 300) << rate;
    }
    // One letter or dot per frame, so exactly 300 for each of the two holds.
    EXPECT_EQ(matching(answer.lines, QStringLiteral(R"(  frames: [Ftp.]{300}  \(member now \d+\))")).size(), 2)
        << all.toStdString();
    EXPECT_EQ(matching(answer.lines, QStringLiteral(R"(zoom: IMG_\d{4}\.JPG  sensor 800  shown 800  embedded \d+ ms  final \d+ ms)")).size(), 1)
        << all.toStdString();
    EXPECT_EQ(matching(answer.lines, QStringLiteral(R"(memory (before zoomed holds|after closing the Preview): \d+ MB)")).size(), 2)
        << all.toStdString();
    EXPECT_EQ(matching(answer.lines, QStringLiteral(R"(stacks: 300 photos → 50 stacks \(largest 6\), ready \d+\.\d s after opening .*)")).size(), 1)
        << all.toStdString();
    const QStringList stackHolds = matching(answer.lines, QStringLiteral(R"(hold ↓ in a 6-frame stack at (11|25)/s for 5 frames .*)"));
    ASSERT_EQ(stackHolds.size(), 2) << all.toStdString();
    for (const QString &line : stackHolds)
        EXPECT_EQ(holdTotal(line), 5);
    // \1 repeats the first number: 24/24 matches and 23/24 doesn't, so every tile must show its
    // picture.
    EXPECT_EQ(matching(answer.lines, QStringLiteral(R"(grid: (\d+)/\1 tiles on screen showing pictures in \d+ ms .*)")).size(), 1)
        << all.toStdString();
    EXPECT_EQ(answer.status, 0) << all.toStdString();
}
