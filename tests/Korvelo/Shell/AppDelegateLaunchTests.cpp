#include "Korvelo/Shell/AppDelegate.h"

#include "Korvelo/MainWindow/SheetTabs.h"
#include "Platform/Settings/Defaults.h"
#include "tests/support/Wait.h"

#include <QMainWindow>

#include <gtest/gtest.h>

// What the command line and "startupOperation" make the launch step do: open the
// ingest window (with which sources), and whether quitting then saves the session: once
// the start-up operation ran or a folder was opened.
TEST(AppDelegateLaunch, TheCommandLineDecidesBeforeTheStartupOperation)
{
    const struct
    {
        const char *name;
        QStringList arguments;
        QVariant startupOperation;
        std::optional<QStringList> ingest;
        bool savesSession;
    } cases[] = {
        {"no arguments", {}, {}, std::nullopt, true},
        {"ingest with sources", {"--ingest", "/a", "/b", "--x", "/c"}, {}, QStringList{"/a", "/b"}, false},
        {"ingest with no sources", {"--ingest", "--x"}, {}, QStringList{}, false},
        {"ingest last", {"--ingest"}, {}, std::nullopt, true},
        {"a folder", {"/photos"}, {}, std::nullopt, true},
        {"an option first", {"--unknown", "/photos"}, {}, std::nullopt, true},
        {"the ingest operation", {}, QStringLiteral("ingest"), QStringList{}, true},
        {"an unknown operation", {}, QStringLiteral("sideways"), std::nullopt, true},
        {"an operation of the wrong type", {}, qint64(3), std::nullopt, true},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        Defaults::standard().setValue(QStringLiteral("startupOperation"), row.startupOperation);
        AppDelegate delegate(QStringList{QStringLiteral("/usr/bin/korvelo")} + row.arguments);
        std::optional<QStringList> ingested;
        delegate.showIngest = [&](const IngestRequest &request) { ingested = request.extraSources; };
        delegate.didFinishLaunching();
        EXPECT_EQ(ingested, row.ingest);
        EXPECT_EQ(delegate.main().sheetTabs().maySaveSession(), row.savesSession);
        EXPECT_TRUE(delegate.launchFinished());
        delegate.willQuit();
    }
    Defaults::standard().remove(QStringLiteral("startupOperation"));
}

// The backups, project mirrors and housekeeping start once the window's first frame is on
// the screen: the first frame never waits for them (housekeeping notes its run first).
TEST(AppDelegateLaunch, BackgroundWorkWaitsForTheFirstFrame)
{
    const QString housekept = QStringLiteral("housekeepingLast");
    Defaults::standard().remove(housekept);
    AppDelegate delegate(QStringList{QStringLiteral("/usr/bin/korvelo")});
    delegate.didFinishLaunching();
    ASSERT_TRUE(delegate.main().window()->isVisible());
    EXPECT_FALSE(Defaults::standard().dateValue(housekept).has_value());
    EXPECT_TRUE(Wait::until([&] { return Defaults::standard().dateValue(housekept).has_value(); }));
    delegate.willQuit();
    Defaults::standard().remove(housekept);
}
