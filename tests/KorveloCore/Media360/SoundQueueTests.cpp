#include "KorveloCore/Media360/SoundQueue.h"

#include <gtest/gtest.h>

namespace {

// Stereo at 1000 samples a second: one sample of both channels is 8 bytes, a millisecond.
const MediaFile::SoundFormat format{1000, 2};
constexpr qsizetype sampleBytes = 8;

// `count` samples whose left channel counts on from `first`, the right channel its negative.
MediaFile::Sound piece(double seconds, int first, int count)
{
    QByteArray samples;
    for (int i = 0; i < count; ++i) {
        const float pair[2] = {float(first + i), -float(first + i)};
        samples.append(reinterpret_cast<const char *>(pair), sizeof pair);
    }
    return {seconds, samples};
}

// The left channel of the waiting samples.
QList<float> lefts(const SoundQueue &queue)
{
    QList<float> out;
    const auto *values = reinterpret_cast<const float *>(queue.waiting().data());
    for (qsizetype i = 0; i < queue.waiting().size() / sampleBytes; ++i)
        out.append(values[2 * i]);
    return out;
}

} // namespace

// Every sample kept sits at its own time from the start: earlier sound is cut, overlaps
// are dropped and short gaps become silence.
TEST(SoundQueue, KeepsEachSampleAtItsTime)
{
    struct Row
    {
        const char *name;
        double start;
        QList<MediaFile::Sound> sound;
        QList<float> kept;
    };
    const Row rows[] = {
        {"from the start", 0, {piece(0, 1, 3), piece(0.003, 4, 2)}, {1, 2, 3, 4, 5}},
        {"sound before the start is cut", 1.0, {piece(0.990, 1, 5), piece(0.995, 6, 10)}, {11, 12, 13, 14, 15}},
        {"pieces wholly before it go", 1.0, {piece(0.5, 1, 3), piece(1.0, 7, 2)}, {7, 8}},
        {"an overlap is dropped", 0, {piece(0, 1, 4), piece(0.001, 2, 6)}, {1, 2, 3, 4, 5, 6, 7}},
        {"a gap becomes silence", 0, {piece(0, 1, 2), piece(0.005, 8, 1)}, {1, 2, 0, 0, 0, 8}},
        {"a late first sound waits in silence", 2.0, {piece(2.003, 5, 1)}, {0, 0, 0, 5}},
        {"a damaged gap is not filled", 0, {piece(0, 1, 1), piece(60, 9, 1)}, {1, 9}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        SoundQueue queue(format);
        queue.restartAt(row.start);
        queue.add(row.sound);
        EXPECT_EQ(lefts(queue), row.kept);
        EXPECT_NEAR(queue.keptUntil(), row.start + row.kept.size() / 1000.0, 1e-9);
    }
}

// The time heard is the start plus what the output has played of what it was given, and
// the output's clock runs only while it holds sound it has not played.
TEST(SoundQueue, TimeHeardFollowsTheOutput)
{
    SoundQueue queue(format);
    queue.restartAt(10.0);
    queue.add({piece(10.0, 1, 500)});
    EXPECT_DOUBLE_EQ(queue.timeAt(0.1), 10.0); // nothing given to the output yet
    EXPECT_FALSE(queue.outputHolds(0));

    queue.written(300 * sampleBytes);
    EXPECT_EQ(lefts(queue).first(), 301);
    EXPECT_DOUBLE_EQ(queue.timeAt(0), 10.0);
    EXPECT_DOUBLE_EQ(queue.timeAt(0.25), 10.25);
    EXPECT_TRUE(queue.outputHolds(0.25));
    EXPECT_DOUBLE_EQ(queue.timeAt(0.4), 10.3); // never past what it was given
    EXPECT_FALSE(queue.outputHolds(0.3));
    EXPECT_NEAR(queue.keptUntil(), 10.5, 1e-9);

    // A new start forgets what was kept and given.
    queue.restartAt(4.0);
    EXPECT_TRUE(queue.waiting().isEmpty());
    EXPECT_DOUBLE_EQ(queue.timeAt(0.2), 4.0);
    EXPECT_DOUBLE_EQ(queue.keptUntil(), 4.0);
}
