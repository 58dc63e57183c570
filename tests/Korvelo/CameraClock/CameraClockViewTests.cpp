/*
 * Checks two calculations behind the camera clock without opening a window: the side of the code
 * for a window size, and the label a camera gets from its serial, its model and the stored owners.
 */
#include "Korvelo/CameraClock/CameraClockView.h"
#include "Korvelo/CameraClock/ClockSyncModel.h"

#include "Platform/Settings/Defaults.h"

#include <gtest/gtest.h>

TEST(CameraClockView, theCodeFillsTheWindowButNeverShrinksBelowItsLeast)
{
    // The rows agree with taking 60 off the width and 290 off the height, then dividing the
    // smaller by 1.16: 760 by 900 leaves 700 and 610, so 610 counts. A width of 245 leaves 185,
    // about 159.5 after dividing, which is raised to 160.
    const struct
    {
        QSize window;
        double side;
    } cases[] = {
        {{760, 900}, 610 / 1.16},
        {{1200, 2000}, 1140 / 1.16},
        {{245, 2000}, 160},
        {{2000, 475}, 160},
        {{0, 0}, 160},
    };
    for (const auto &c : cases)
        EXPECT_NEAR(CameraClockView::codeSide(c.window), c.side, 1e-9) << c.window.width() << "x" << c.window.height();
}

TEST(ClockSyncModel, aCameraIsNamedByItsOwnerModelAndSerial)
{
    Defaults::standard().setValue(QStringLiteral("cameraOwners"),
                                  QVariantMap{{QStringLiteral("A1B2C3D4"), QStringLiteral("Ann")},
                                              {QStringLiteral("model:X"), QStringLiteral("Bob")}});
    const struct
    {
        const char *serial;
        const char *model;
        const char *label;
    } cases[] = {
        {"A1B2C3D4", "X100", "Ann · X100 (C3D4)"},
        {"ZZ99", "X100", "X100 (ZZ99)"},
        {"", "X100", "X100"},
        {"", "", "Unknown camera"},
        {"123", "", "Unknown camera (123)"},
        {"model:X", "R5", "Bob · R5"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ClockSyncModel::label(c.serial, c.model), QString::fromUtf8(c.label)) << c.serial;
    // The settings outlive this test, so the owners are taken out again.
    Defaults::standard().remove(QStringLiteral("cameraOwners"));
}
