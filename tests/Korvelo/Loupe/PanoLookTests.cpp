/*
 * Checks how pointer gestures change a look's yaw, pitch and field of view, and how those angles
 * become a camera matrix. The first test runs a table of gestures, each on its own copy of a
 * starting look, and compares the three angles that result. The second builds the expected
 * matrices by hand for a rig without motion, with it, and with too few samples. Looks hold
 * degrees, while motion headings are radians.
 */
#include "Korvelo/Loupe/PanoLook.h"

#include "KorveloCore/Media360/Quaternion.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

PanoLook lookOf(float yaw, float pitch, float fov)
{
    PanoLook look;
    look.yaw = yaw;
    look.pitch = pitch;
    look.fov = fov;
    return look;
}

// glm matrices are indexed column first, so a failure prints column, then row.
void expectMatrixNear(const glm::mat3 &actual, const glm::mat3 &expected)
{
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r)
            EXPECT_NEAR(actual[c][r], expected[c][r], 1e-5) << c << "," << r;
    }
}

} // namespace

TEST(PanoLook, PointerControls)
{
    const QSizeF view(800, 600);
    struct Row
    {
        const char *name;
        PanoLook from;
        std::function<void(PanoLook &)> act;
        float yaw, pitch, fov;
    };
    const float t = std::tan(75 * 0.5f * Quaternion::pi / 180);
    // The point 600,450 lies halfway from the centre to the right and top edges of 800 by 600.
    // Half of each edge's tangent gives about 27.1 degrees of yaw and 21.0 of pitch, not half the
    // angle.
    const float corner = std::atan(t * (800.0f / 600) * 0.5f) * 180 / Quaternion::pi;
    const float up = std::atan(t * 0.5f) * 180 / Quaternion::pi;
    // The field of view is held within 30 to 140: a click divides it by 1.5, so 40 would give 26.7
    // and stops at 30. A pinch divides by 1 plus its amount, so 80 becomes 40 at 1; at -1.5 the
    // divisor is negative and the widest view is used.
    const Row rows[] = {
        {"a sideways drag of half the height turns by half the field of view", PanoLook(), [&](PanoLook &l) { l.drag({300, 0}, 600); }, -37.5f, 0,
         75},
        {"an upward drag looks down", PanoLook(), [&](PanoLook &l) { l.drag({0, 60}, 600); }, 0, -7.5f, 75},
        {"pitch stops at 89", lookOf(0, 80, 75), [&](PanoLook &l) { l.drag({0, -600}, 600); }, 0, 89, 75},
        {"Ctrl-click from 100 gives 140", lookOf(0, 0, 100), [&](PanoLook &l) { l.widen(); }, 0, 0, 140},
        {"a click from 40 gives 30", lookOf(0, 0, 40), [&](PanoLook &l) { l.centreOn({400, 300}, view); }, 0, 0, 30},
        {"a click centres its point", PanoLook(), [&](PanoLook &l) { l.centreOn({600, 450}, view); }, corner, up, 50},
        {"a click near the top never passes 89", lookOf(0, 85, 140), [&](PanoLook &l) { l.centreOn({400, 600}, view); }, 0, 89, 140 / 1.5f},
        {"ten mouse wheel notches widen by e^0.4", lookOf(0, 0, 50), [&](PanoLook &l) { l.scroll(10, false); }, 0, 0, 50 * std::exp(0.4f)},
        {"ten touchpad pixels widen by e^0.04", lookOf(0, 0, 50), [&](PanoLook &l) { l.scroll(10, true); }, 0, 0, 50 * std::exp(0.04f)},
        {"the wheel stops at 30", lookOf(0, 0, 50), [&](PanoLook &l) { l.scroll(-100, false); }, 0, 0, 30},
        {"a pinch narrows", lookOf(0, 0, 80), [&](PanoLook &l) { l.pinch(1); }, 0, 0, 40},
        {"a pinch past collapse stays widest", lookOf(0, 0, 80), [&](PanoLook &l) { l.pinch(-1.5); }, 0, 0, 140},
        {"reset", lookOf(30, 20, 40), [&](PanoLook &l) { l.reset(); }, 0, 0, 75},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        PanoLook look = row.from;
        row.act(look);
        EXPECT_NEAR(look.yaw, row.yaw, 1e-3);
        EXPECT_NEAR(look.pitch, row.pitch, 1e-3);
        EXPECT_NEAR(look.fov, row.fov, 1e-3);
    }
}

TEST(PanoLook, CameraFollowsTheMotionOnlyWhenSteady)
{
    PanoRig rig;
    rig.fixedTurn = PanoRig::rot(1, 90);
    const PanoLook look = lookOf(10, 5, 75);
    // Pitch is applied first, then yaw, so turning sideways stays a turn about the upright axis.
    const glm::mat3 own = PanoRig::rot(1, 10) * PanoRig::rot(0, 5);
    // No motion: the fixed turn, steady or not.
    expectMatrixNear(look.camera(rig, true, 0.5), rig.fixedTurn * own);

    PanoMotion motion;
    // Half of 20 degrees, in radians, as a quaternion takes the half angle.
    const float half = 20 * Quaternion::pi / 360;
    const glm::quat tilted = Quaternion::make(glm::vec3(std::sin(half), 0, 0), std::cos(half));
    motion.times = {0, 2};
    // Both samples are alike, so the value at 0.5 doesn't depend on how the two are blended.
    motion.orientations = {tilted, tilted};
    motion.headings = {0.5f, 0.5f};
    rig.motion = motion;
    // The recorded tilt is undone and the heading, 0.5 radians or about 28.6 degrees, put in; the
    // fixed turn has no part in it.
    const glm::mat3 steadied = glm::mat3_cast(glm::inverse(tilted)) * PanoRig::rot(1, 0.5f * 180 / Quaternion::pi) * own;
    expectMatrixNear(look.camera(rig, true, 0.5), steadied);
    expectMatrixNear(look.camera(rig, false, 0.5), rig.fixedTurn * own);
    // Without a sample at that time the fixed turn stands in.
    rig.motion->times = {0};
    // The three lists are shortened together to keep one entry per sample; time 0.5 now lies past
    // the last one.
    rig.motion->orientations = {tilted};
    rig.motion->headings = {0.5f};
    expectMatrixNear(look.camera(rig, true, 0.5), rig.fixedTurn * own);
}
