#include "KorveloCore/Media360/PanoMotion.h"
#include "KorveloCore/Media360/Quaternion.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// `count` samples `step` seconds apart of a constant rate and acceleration.
struct MotionSamples
{
    QList<double> times;
    QList<glm::vec3> gyro;
    QList<glm::vec3> accel;
};

MotionSamples steady(qsizetype count, double step, glm::vec3 rate, glm::vec3 acceleration)
{
    MotionSamples samples;
    for (qsizetype i = 0; i < count; ++i) {
        samples.times.append(double(i) * step);
        samples.gyro.append(rate);
        samples.accel.append(acceleration);
    }
    return samples;
}

PanoMotion motionOf(const MotionSamples &samples)
{
    return PanoMotion::fromGyroscope(samples.times, samples.gyro, samples.accel);
}

glm::quat aboutY(float angle)
{
    return Quaternion::make(glm::vec3(0, std::sin(angle / 2), 0), std::cos(angle / 2));
}

void expectNear(glm::vec3 actual, glm::vec3 expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4);
    EXPECT_NEAR(actual.y, expected.y, 1e-4);
    EXPECT_NEAR(actual.z, expected.z, 1e-4);
}

const glm::vec3 atRest(0.0f);
const glm::vec3 up(0.0f, -9.81f, 0.0f);

} // namespace

TEST(PanoMotion, ElevenSamplesAreTheFewest)
{
    EXPECT_TRUE(motionOf(steady(10, 0.001, atRest, up)).times.isEmpty());
    const PanoMotion motion = motionOf(steady(11, 0.001, atRest, up));
    EXPECT_EQ(motion.times.size(), 1);
    EXPECT_EQ(motion.orientations.size(), 1);
    EXPECT_EQ(motion.headings.size(), 1);
}

TEST(PanoMotion, BinsEndAtTheFirstSampleTenMillisecondsOn)
{
    const MotionSamples samples = steady(100, 0.001, atRest, up);
    const PanoMotion motion = motionOf(samples);
    ASSERT_GE(motion.times.size(), 2);
    EXPECT_EQ(motion.times[0], samples.times[10]);
    EXPECT_EQ(motion.times[1], samples.times[21]);
    EXPECT_EQ(motion.times.back(), samples.times.back());
}

TEST(PanoMotion, CameraAtRestStaysLevelAndFacingAhead)
{
    const PanoMotion motion = motionOf(steady(500, 0.001, atRest, up));
    for (qsizetype k = 0; k < motion.times.size(); ++k) {
        EXPECT_NEAR(std::abs(glm::dot(motion.orientations[k], Quaternion::identity())), 1.0f, 1e-5);
        EXPECT_NEAR(motion.headings[k], 0.0f, 1e-5);
    }
}

TEST(PanoMotion, UpsideDownIsLevelledByAHalfTurn)
{
    const PanoMotion motion = motionOf(steady(200, 0.001, atRest, -up));
    ASSERT_FALSE(motion.orientations.isEmpty());
    expectNear(motion.orientations.back() * glm::vec3(0, 1, 0), glm::vec3(0, -1, 0));
}

TEST(PanoMotion, SteadyTurnGivesGrowingUnwrappedHeadings)
{
    // 1 rad/s about Y for 10 s at 1 kHz, the accelerometer along -Y throughout.
    const PanoMotion motion = motionOf(steady(10000, 0.001, glm::vec3(0, 1, 0), up));
    const auto headingAt = [&](double t) { return motion.at(t)->heading; };
    EXPECT_NEAR(headingAt(5) - headingAt(4), 1.0, 0.02);
    EXPECT_NEAR(headingAt(5), 5.0, 0.05); // past pi: not folded back
    // Near the ends the repeated end values flatten the smoothed series.
    EXPECT_LT(headingAt(9.99) - headingAt(8.99), 0.9);
}

TEST(PanoMotion, GapsAndStepsBackTurnNothing)
{
    // 1000 rad/s about Y at samples 4 and 5 only: the steps 3-4 and 5-6 turn half a radian
    // each, the step 4-5 a whole one, unless its time gap is too long, zero or negative.
    MotionSamples samples = steady(11, 0.001, atRest, up);
    samples.gyro[4] = samples.gyro[5] = glm::vec3(0, 1000, 0);
    const float turnedAll = glm::angle(motionOf(samples).orientations.back());
    EXPECT_NEAR(turnedAll, 2.0f, 0.01f);
    const std::pair<const char *, double> rows[] = {{"gap of 0.1 s", 0.1}, {"no time", 0.0}, {"back in time", -0.05}};
    for (const auto &[name, gap] : rows) {
        SCOPED_TRACE(name);
        MotionSamples shifted = samples;
        for (qsizetype i = 5; i < shifted.times.size(); ++i)
            shifted.times[i] = samples.times[4] + gap + (samples.times[i] - samples.times[5]);
        EXPECT_NEAR(glm::angle(motionOf(shifted).orientations.back()), 1.0f, 0.01f);
    }
}

TEST(PanoMotion, ThirtyMinutesOfFastTurnsStayOnTheExactRotation)
{
    // 30 minutes at 1 kHz about one tilted axis, the rate swinging between 0 and 30 rad/s
    // (near a camera gyroscope's full scale) every 2 s, gravity read as the turning rig
    // sees it. The rotation is known exactly: after 1.8 million steps and 27,000 radians,
    // the small-angle rotations and their renormalisation leave no more than the drift that
    // float time steps bring (a millisecond is no float), about a milliradian; a series
    // with one wrong term would leave radians.
    const glm::dvec3 axis = glm::normalize(glm::dvec3(1, 2, 2));
    const double halfRate = 15;
    const double period = 2;
    const auto turnedBy = [&](double t) { return halfRate * (t - period / (2 * Quaternion::pi) * std::sin(2 * Quaternion::pi * t / period)); };
    const auto exact = [&](double t) { return glm::angleAxis(turnedBy(t), axis); };
    PanoMotion::GyroscopeFeed feed;
    for (qint64 i = 0; i <= 30 * 60 * 1000; ++i) {
        const double t = double(i) / 1000;
        const double rate = halfRate * (1 - std::cos(2 * Quaternion::pi * t / period));
        feed.add(t, glm::vec3(axis * rate), glm::vec3(glm::inverse(exact(t)) * glm::dvec3(0, -9.81, 0)));
    }
    const PanoMotion motion = feed.motion();
    ASSERT_GT(motion.times.size(), 100'000);
    for (qsizetype k = 0; k < motion.times.size(); k += motion.times.size() / 20) {
        SCOPED_TRACE(motion.times[k]);
        // The angle of the rotation between the two, from its vector part: exact for small ones.
        const glm::dquat between = glm::dquat(motion.orientations[k]) * glm::inverse(exact(motion.times[k]));
        EXPECT_LT(2 * std::asin(glm::length(glm::dvec3(between.x, between.y, between.z))), 2e-3);
    }
}

TEST(PanoMotion, Smoothing)
{
    EXPECT_EQ(PanoMotion::smooth({2, 2, 2, 2, 2}, 1), (QList<float>{2, 2, 2, 2, 2}));
    EXPECT_EQ(PanoMotion::smooth({1, 5}, 3), (QList<float>{1, 5}));
    EXPECT_EQ(PanoMotion::smooth({1, 5, 9}, 0), (QList<float>{1, 5, 9}));
    // Each value is the kernel's sum taken with k ascending, the ends repeated.
    QList<float> wobbly;
    for (int i = 0; i < 40; ++i)
        wobbly.append(std::sin(float(i) * 1.7f) * float(i % 7));
    const int sigma = 3;
    QList<float> expected;
    for (qsizetype j = 0; j < wobbly.size(); ++j) {
        float sum = 0;
        float total = 0;
        for (int k = -3 * sigma; k <= 3 * sigma; ++k) {
            const float w = std::exp(-float(k * k) / float(2 * sigma * sigma));
            sum += w * wobbly[std::clamp<qsizetype>(j + k, 0, wobbly.size() - 1)];
            total += w;
        }
        expected.append(sum / total);
    }
    EXPECT_EQ(PanoMotion::smooth(wobbly, sigma), expected);
    const QList<float> step = PanoMotion::smooth({0, 0, 0, 1, 1, 1}, 1);
    EXPECT_GT(step[2], 0.0f);
    EXPECT_LT(step[3], 1.0f);
    EXPECT_NEAR(step[2] + step[3], 1.0f, 1e-6); // symmetric about the step
}

TEST(PanoMotion, HeadingsUnwrap)
{
    const QList<float> headings = PanoMotion::headingsOf({aboutY(3.0f), aboutY(-3.0f)}, 0);
    ASSERT_EQ(headings.size(), 2);
    EXPECT_NEAR(headings[0], 3.0f, 1e-5);
    EXPECT_NEAR(headings[1], -3.0f + 6.283185f, 1e-5);
}

TEST(PanoMotion, ReadingBetweenAndBeyondSamples)
{
    PanoMotion motion;
    motion.times = {1.0, 2.0, 2.0};
    motion.orientations = {aboutY(0), aboutY(1), aboutY(2)};
    motion.headings = {0, 1, 2};
    const struct
    {
        double time;
        float heading;
    } rows[] = {{0.0, 0.0f}, {1.5, 0.5f}, {9.0, 2.0f}};
    for (const auto &row : rows) {
        const std::optional<PanoMotion::Pose> pose = motion.at(row.time);
        ASSERT_TRUE(pose);
        EXPECT_NEAR(pose->heading, row.heading, 1e-5) << row.time;
        EXPECT_NEAR(std::abs(glm::dot(pose->orientation, aboutY(row.heading))), 1.0f, 1e-5) << row.time;
    }
    // Two samples at one time give one of them, never a division by zero.
    const std::optional<PanoMotion::Pose> same = motion.at(2.0);
    ASSERT_TRUE(same);
    EXPECT_TRUE(std::isfinite(same->heading));
    motion.times.resize(1);
    EXPECT_FALSE(motion.at(1.0));
}

TEST(PanoMotion, GravityLevelsWithoutHeadings)
{
    EXPECT_TRUE(PanoMotion::fromGravity({0, 1}, {glm::vec3(0, 1, 0)}, 3).times.isEmpty());
    EXPECT_TRUE(PanoMotion::fromGravity({0}, {glm::vec3(0, 1, 0)}, 3).times.isEmpty());
    // Gravity along the rig's +X: the rig lies on its side and is turned upright.
    const PanoMotion motion = PanoMotion::fromGravity({0, 1, 2}, {glm::vec3(5, 0, 0), glm::vec3(5, 0, 0), glm::vec3(5, 0, 0)}, 3);
    ASSERT_EQ(motion.orientations.size(), 3);
    expectNear(motion.orientations[1] * glm::vec3(-1, 0, 0), glm::vec3(0, -1, 0));
    EXPECT_EQ(motion.headings, (QList<float>{0, 0, 0}));
}
