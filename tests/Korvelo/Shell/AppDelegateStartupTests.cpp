#include "Korvelo/Shell/AppDelegate.h"

#include "Korvelo/Common/Appearance/DarkAppearance.h"
#include "Korvelo/ContactSheet/Pictures/ThumbBuilder.h"
#include "Korvelo/IngestModel/Clocks/CoreClockSearch.h"
#include "Korvelo/MainWindow/BackgroundStatus.h"
#include "Korvelo/MainWindow/SheetTabs.h"
#include "Korvelo/Navigator/Sidebar.h"
#include "Korvelo/Shell/Launch/FirstFrame.h"
#include "KorveloCore/Ingest/Backup/BackupQueue.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Desktop/Notifications.h"
#include "tests/support/Wait.h"

#include <QMainWindow>

#include <QApplication>
#include <QProxyStyle>
#include <QStyle>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

// Every window is dark whatever the desktop's theme, from the first one on: a launch sets
// the appearance before the delegate builds the main window, and nothing after undoes it.
TEST(AppDelegateStartup, EveryWindowIsDrawnDark)
{
    DarkAppearance::apply(*qApp);
    AppDelegate delegate({QStringLiteral("/usr/bin/korvelo")});
    delegate.didFinishLaunching();
    // Fusion, under the program's own touches.
    const auto *style = qobject_cast<QProxyStyle *>(QApplication::style());
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->baseStyle()->name(), QStringLiteral("fusion"));

    const QImage shown = delegate.main().window()->grab().toImage();
    ASSERT_FALSE(shown.isNull());
    EXPECT_LT(shown.pixelColor(shown.width() / 2, shown.height() - 2).lightness(), 80);
    QWidget later;
    EXPECT_LT(later.palette().color(QPalette::Window).lightness(), 80);
}

// Ingests look for the camera clocks' shots with the core's search from the start.
TEST(AppDelegateStartup, TheClockSearchIsInstalledAtLaunch)
{
    ClockSearch::install(nullptr);
    AppDelegate delegate({QStringLiteral("/usr/bin/korvelo")});
    delegate.didFinishLaunching();
    EXPECT_TRUE(std::dynamic_pointer_cast<const CoreClockSearch>(ClockSearch::installed()));
    ClockSearch::install(nullptr);
}

// The thumbnail builder's and the backup queue's news rebuild the navigator's background rows.
TEST(AppDelegateStartup, BuilderAndBackupNewsRefreshTheBackgroundRows)
{
    AppDelegate delegate({QStringLiteral("/usr/bin/korvelo"), QStringLiteral("--autotest")});
    delegate.didFinishLaunching();
    TaskRow row;
    delegate.main().backgroundStatus().backgroundSources.peopleScanner = [&] { return QList<TaskRow>{row}; };
    for (const QString &name : {ThumbBuilder::changed, BackupQueue::changed}) {
        SCOPED_TRACE(name.toStdString());
        row.title = name;
        Notifications::center().post(name);
        QCoreApplication::processEvents();
        ASSERT_EQ(delegate.main().views().navigator->background().size(), 1);
        EXPECT_EQ(delegate.main().views().navigator->background().first().title, name);
    }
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
        EXPECT_FALSE(delegate.main().sheetTabs().maySaveSession());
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
    EXPECT_FALSE(delegate.main().sheetTabs().maySaveSession());

    delegate.reopen();
    EXPECT_FALSE(delegate.quietUntilReopen());
    EXPECT_TRUE(delegate.main().sheetTabs().maySaveSession());
}

// Housekeeping is one of the start-up steps a self-test run skips, by the exact list; the
// others start it once the window's first frame is on the screen.
TEST(AppDelegateStartup, HousekeepingStartsOnlyOutsideSelfTestRuns)
{
    Defaults &settings = Defaults::standard();
    const struct
    {
        const char *option;
        bool housekeeping;
    } cases[] = {{"--makefolders", false}, {"--autotestx", true}};
    for (const auto &row : cases) {
        SCOPED_TRACE(row.option);
        settings.remove(QStringLiteral("housekeepingLast"));
        AppDelegate delegate({QStringLiteral("/usr/bin/korvelo"), QString::fromLatin1(row.option)});
        delegate.didFinishLaunching();
        bool framed = false;
        FirstFrame::then(delegate.main().window(), [&] { framed = true; });
        ASSERT_TRUE(Wait::until([&] { return framed; }));
        EXPECT_EQ(settings.contains(QStringLiteral("housekeepingLast")), row.housekeeping);
        delegate.willQuit(); // no run may outlive the process's globals
    }
}

namespace {

// A launch at login: no window until the user or the desktop asks for one.
class QuietLaunch : public testing::Test
{
protected:
    void SetUp() override
    {
        qputenv("KV_SIMULATE_LOGIN", "");
        delegate.willFinishLaunching();
        qunsetenv("KV_SIMULATE_LOGIN");
        delegate.main().window()->hide(); // as a fresh process finds it
    }

    QTemporaryDir folder;
    AppDelegate delegate{{QStringLiteral("/usr/bin/korvelo")}};
};

} // namespace

TEST_F(QuietLaunch, AnOpenRequestDuringStartUpWaitsForTheLaunchThenEndsTheQuiet)
{
    delegate.openURLs({QUrl::fromLocalFile(folder.path()).toString()});
    EXPECT_TRUE(delegate.main().window()->isHidden());

    delegate.didFinishLaunching();
    EXPECT_TRUE(delegate.launchFinished());
    EXPECT_FALSE(delegate.quietUntilReopen());
    EXPECT_TRUE(delegate.main().window()->isVisible());
}

// Only file URLs are opened; a request whose files are gone still brings the window.
TEST_F(QuietLaunch, OnlyFileUrlsEndTheQuietEvenWhenNothingIsThere)
{
    delegate.didFinishLaunching();
    EXPECT_TRUE(delegate.quietUntilReopen());
    EXPECT_TRUE(delegate.main().window()->isHidden());

    delegate.openURLs({QStringLiteral("sftp://host/photos/a.jpg")});
    EXPECT_TRUE(delegate.quietUntilReopen());

    delegate.openURLs({QUrl::fromLocalFile(folder.filePath(QStringLiteral("gone.jpg"))).toString()});
    EXPECT_FALSE(delegate.quietUntilReopen());
    EXPECT_TRUE(delegate.main().window()->isVisible());
}
