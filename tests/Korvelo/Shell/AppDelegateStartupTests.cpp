#include "Korvelo/Shell/AppDelegate.h"

#include "Korvelo/MainWindow/MainWindow.h"

#include <QApplication>
#include <QStyle>

#include <gtest/gtest.h>

// Every window is dark whatever the desktop's theme, from the first one on.
TEST(AppDelegateStartup, EveryWindowIsDrawnDark)
{
    AppDelegate delegate({QStringLiteral("/usr/bin/korvelo")});
    delegate.didFinishLaunching();
    EXPECT_EQ(QApplication::style()->name(), QStringLiteral("fusion"));

    const QImage shown = delegate.main().window()->grab().toImage();
    ASSERT_FALSE(shown.isNull());
    EXPECT_LT(shown.pixelColor(shown.width() / 2, shown.height() - 2).lightness(), 80);
    QWidget later;
    EXPECT_LT(later.palette().color(QPalette::Window).lightness(), 80);
}

// Nothing of a self-test run's throw-away tabs replaces the user's session, whatever
// the option's name ends in.
TEST(AppDelegateSession, ASelfTestRunNeverSavesItsSession)
{
    for (const char *option : {"--autotest", "--makefolders", "--forgettestprojects"}) {
        SCOPED_TRACE(option);
        AppDelegate delegate({QStringLiteral("/usr/bin/korvelo"), QString::fromLatin1(option)});
        delegate.didFinishLaunching();
        EXPECT_TRUE(delegate.isSelfTestRun());
        EXPECT_FALSE(delegate.sessionWorthSaving());
    }
}

// A quiet launch at login restores nothing until the user reopens the program; saving
// before then would write its empty tab list over the real session.
TEST(AppDelegateSession, AQuietLaunchSavesTheSessionOnlyAfterTheStartupOperationRan)
{
    qputenv("KV_SIMULATE_LOGIN", "1");
    AppDelegate delegate({QStringLiteral("/usr/bin/korvelo")});
    delegate.willFinishLaunching();
    delegate.didFinishLaunching();
    qunsetenv("KV_SIMULATE_LOGIN");
    EXPECT_TRUE(delegate.quietUntilReopen());
    EXPECT_TRUE(delegate.launchFinished());
    EXPECT_FALSE(delegate.sessionWorthSaving());

    delegate.reopen();
    EXPECT_FALSE(delegate.quietUntilReopen());
    EXPECT_TRUE(delegate.sessionWorthSaving());
}
