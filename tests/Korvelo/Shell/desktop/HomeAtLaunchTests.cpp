#include "Platform/Settings/Defaults.h"
#include "tests/support/AtspiDriver.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

// The real program's first window as a user meets it, read over AT-SPI.
namespace {

// The title of the window under the Home screen, then its tiles; none while no Home
// screen shows.
std::optional<QStringList> homeScreen()
{
    const std::optional<QString> output = AtspiDriver::runScript(QStringLiteral("tests/support/home-screen.py"), {});
    if (!output)
        return std::nullopt;
    return output->split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

// A launch with the setting never touched greets with the Home screen over the main
// window: its eight tiles, the window titled "Korvelo".
TEST(HomeAtLaunch, TheFirstWindowOpensUnderTheHomeScreen)
{
    ProgramRun run(QStringLiteral(KORVELO_BINARY));
    // The program's accessible tree is published whatever the desktop's setting.
    run.setVariable(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    Defaults settings(run.settingsFile());
    settings.remove(QStringLiteral("showHomeAtLaunch"));
    settings.setValue(QStringLiteral("cullModeDefault"), QStringLiteral("single"));
    settings.sync();

    QProcess program;
    ASSERT_TRUE(run.start(program));
    std::optional<QStringList> shown;
    EXPECT_TRUE(Wait::until([&] { return (shown = homeScreen()) && shown->size() == 9; }, ProgramRun::startUp));
    EXPECT_EQ(shown.value_or(QStringList()),
              (QStringList{"Korvelo", "Classic View", "New Photography/Event Project", "New Wedding Project",
                           "Space Saver", "Camera Clock", "Quick Ingest", "Video Ingest", "Settings"}));
    EXPECT_TRUE(ProgramRun::terminate(program));
}
