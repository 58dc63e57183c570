/*
 * Checks that the distance between two feature prints tells frames of one burst from unrelated
 * photographs. Pictures are scaled down and turned into prints, and the measured distances are
 * held against Stacks::maxDistance from both sides: altered copies of a photograph must stay
 * within it, different photographs must exceed it. A last test feeds in damaged or absent prints,
 * which must give no distance at all.
 */
#include "KorveloCore/Analysis/FeaturePrint.h"
#include "KorveloCore/Analysis/FingerprintCache.h"
#include "KorveloCore/Analysis/FrameAnalyzer.h"
#include "KorveloCore/Analysis/Stacks.h"
#include "tests/support/BurstFrames.h"

#include <gtest/gtest.h>

namespace {

QByteArray printOf(const QImage &picture)
{
    return FingerprintCache::featurePrint(FingerprintCache::downscale(picture, FingerprintCache::printPixels)).value_or(QByteArray());
}

float distance(const QImage &first, const QImage &second)
{
    // -1 stands for no distance. A real one isn't negative, so the caller's check for at least 0
    // catches a print that failed.
    return FrameAnalyzer::distance(printOf(first), printOf(second)).value_or(-1);
}

class FeaturePrintTest : public testing::Test
{
protected:
    void SetUp() override
    {
        names = BurstFrames::photographs();
        // Comparing different photographs takes at least two. Skipping in SetUp keeps the test
        // body from running.
        if (names.size() < 2)
            GTEST_SKIP() << "the photographs of mate-backgrounds are missing";
    }
    QStringList names;
};

} // namespace

// The scale of the distance: what the camera changes between frames of one burst stays
// within the stacking distance, whatever the scene.
TEST_F(FeaturePrintTest, FramesOfOneBurstMeasureWithinTheStackingDistance)
{
    const struct
    {
        const char *name;
        QImage (*change)(const QImage &);
    } rows[] = {
        {"moved 4 % across, 3 % down", [](const QImage &p) { return BurstFrames::shifted(p, 0.04, 0.03); }},
        {"moved 4 % down", [](const QImage &p) { return BurstFrames::shifted(p, 0, 0.04); }},
        {"recompressed at quality 60", [](const QImage &p) { return BurstFrames::recompressed(p, 60); }},
        {"8 % brighter", [](const QImage &p) { return BurstFrames::brightened(p, 8); }},
        {"a hand in the frame", [](const QImage &p) { return BurstFrames::withHand(p, 0.5, 0.5); }},
        {"all of them", [](const QImage &p) { return BurstFrames::burstFrame(p, 3); }},
    };
    for (const QString &name : std::as_const(names)) {
        const QImage picture = BurstFrames::photograph(name);
        for (const auto &row : rows) {
            SCOPED_TRACE(name.toStdString() + ": " + row.name);
            // The change is made to the full picture before printOf scales it down, so the scaling
            // is part of what is measured.
            const float measured = distance(picture, row.change(picture));
            EXPECT_GE(measured, 0);
            EXPECT_LE(measured, Stacks::maxDistance);
        }
    }
}

TEST_F(FeaturePrintTest, DifferentPhotographsMeasureAboveIt)
{
    QList<QByteArray> prints;
    for (const QString &name : std::as_const(names))
        prints.append(printOf(BurstFrames::photograph(name)));
    for (int first = 0; first < int(prints.size()); ++first) {
        // Starting after first takes each pair once: three photographs give 0-1, 0-2 and 1-2.
        for (int second = first + 1; second < int(prints.size()); ++second) {
            SCOPED_TRACE((names[first] + QStringLiteral(" and ") + names[second]).toStdString());
            // A missing distance counts as 0 here, which fails the comparison instead of passing
            // as different.
            EXPECT_GT(FrameAnalyzer::distance(prints[first], prints[second]).value_or(0), Stacks::maxDistance);
        }
    }
}

TEST(FeaturePrint, DistanceOfWhatIsNoPrintIsNone)
{
    QImage grey(64, 48, QImage::Format_RGB32);
    grey.fill(Qt::gray);
    const QByteArray print = FeaturePrint::make(grey).value();
    QByteArray otherTag = print;
    // Writing to the copy detaches it from the shared data, so print keeps its own tag for the
    // other rows.
    otherTag[0] = 'X';
    const struct
    {
        const char *name;
        std::optional<QByteArray> first, second;
    } rows[] = {
        {"first absent", std::nullopt, print},
        {"second absent", print, std::nullopt},
        {"another format tag", print, otherTag},
        {"cut short", print.first(print.size() - 1), print},
        {"an archive of some other kind", QByteArray("bplist00\xd4\x01\x02"), print},
        {"empty", QByteArray(), print},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(FrameAnalyzer::distance(row.first, row.second), std::nullopt);
    }
    // The intact print has distance 0 to itself, which shows that the rows above fail for their
    // defects and not because of the plain grey picture.
    EXPECT_EQ(FrameAnalyzer::distance(print, print), 0.0F);
}
