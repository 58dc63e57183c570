#include <QGuiApplication>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

// The desktop suites rely on a real X server and a session bus of their own.
TEST(DesktopSession, RunsOnARealDisplayWithASessionBus)
{
    EXPECT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    EXPECT_TRUE(QProcessEnvironment::systemEnvironment().contains(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")));
}
