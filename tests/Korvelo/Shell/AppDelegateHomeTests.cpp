#include "Korvelo/Shell/AppDelegate.h"

#include "Korvelo/MainWindow/ProjectsAndPeople.h"
#include "Korvelo/MainWindow/SheetTabs.h"
#include "Korvelo/SheetChrome/WindowRoot.h"
#include "Korvelo/Shell/Home/HomeTileView.h"
#include "Korvelo/Shell/Home/HomeView.h"
#include "Platform/Settings/Defaults.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class AppDelegateHome : public ::testing::Test
{
protected:
    void SetUp() override
    {
        main().window()->resize(1200, 800);
        main().window()->setWindowTitle("Wedding");
    }

    void TearDown() override { Defaults::standard().remove("prefsPane"); }

    MainController &main() { return delegate.main(); }

    HomeView *home()
    {
        auto *root = qobject_cast<WindowRoot *>(delegate.main().window()->centralWidget());
        return root ? qobject_cast<HomeView *>(root->overlay()) : nullptr;
    }

    void click(const QString &title)
    {
        for (HomeTileView *tile : home()->tiles())
            if (tile->tile().title == title)
                return tile->click();
        ADD_FAILURE() << "no tile " << title.toStdString();
    }

    AppDelegate delegate{{"/usr/bin/korvelo"}};
};

} // namespace

// The screen covers the window with its eight tiles and takes the window's title; a
// second showing keeps the title from before the first.
TEST_F(AppDelegateHome, TheHomeScreenCoversTheWindowWithEightTiles)
{
    delegate.showHome();
    ASSERT_TRUE(home());
    EXPECT_TRUE(main().window()->isVisible());
    EXPECT_EQ(home()->geometry(), main().window()->centralWidget()->rect());
    QStringList titles;
    for (const HomeTileView *tile : home()->tiles())
        titles.append(tile->accessibleName());
    EXPECT_EQ(titles, (QStringList{"Classic View", "New Photography/Event Project", "New Wedding Project", "Space Saver",
                                   "Camera Clock", "Quick Ingest", "Video Ingest", "Settings"}));
    EXPECT_EQ(main().window()->windowTitle(), "Korvelo");

    delegate.showHome();
    main().hideHome();
    EXPECT_EQ(main().window()->windowTitle(), "Wedding");
}

// "Classic View" takes the screen away, opening an empty tab only when none is open.
TEST_F(AppDelegateHome, ClassicViewRestoresTheStoredTitle)
{
    for (const bool tabOpen : {false, true}) {
        SCOPED_TRACE(tabOpen ? "a tab open" : "no tab");
        if (tabOpen)
            main().sheetTabs().newTab();
        const qsizetype tabs = main().sheetTabs().tabs().size();
        const QString title = main().window()->windowTitle();
        delegate.showHome();

        click("Classic View");

        EXPECT_FALSE(main().homeShown());
        EXPECT_EQ(main().sheetTabs().tabs().size(), tabOpen ? tabs : 1);
        if (tabOpen) // a new tab titles the window itself
            EXPECT_EQ(main().window()->windowTitle(), title);
    }
}

// The tiles that open a window of their own above the screen leave it up; the others
// take it away first.
TEST_F(AppDelegateHome, SomeTilesLeaveTheScreenUp)
{
    QStringList opened;
    const auto note = [&](const QString &name) { return [&opened, name] { opened.append(name); }; };
    delegate.showSpaceSaver = note("space saver");
    delegate.apartWindows = {note("new project"), note("wedding"), note("clock"), note("video"), note("settings")};
    // The wedding tile opens once the wedding project window is there.
    main().projectsAndPeople().weddingProjects.makeView = [](const std::optional<Project> &, std::function<void()>,
                                                             std::function<void(const Project &)>) {
        return new QWidget;
    };
    delegate.showIngest = [&](const IngestRequest &request) {
        opened.append(request.quick && !request.keepMode && !request.project ? "quick ingest" : "ingest");
    };
    const struct
    {
        const char *tile;
        const char *opens;
        bool staysUp;
    } cases[] = {
        {"New Photography/Event Project", "new project", false},
        {"New Wedding Project", "wedding", true}, // its window takes the screen away itself
        {"Space Saver", "space saver", true},
        {"Camera Clock", "clock", true},
        {"Quick Ingest", "quick ingest", false},
        {"Video Ingest", "video", true},
        {"Settings", "settings", true},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.tile);
        opened.clear();
        delegate.showHome();
        click(row.tile);
        EXPECT_EQ(opened, QStringList{row.opens});
        EXPECT_EQ(main().homeShown(), row.staysUp);
        main().hideHome();
    }
    EXPECT_EQ(Defaults::standard().stringValue("prefsPane"), "Most Used");
}

// The Video Ingest tile says what the video ingest copies: a card's clips and the files
// their camera keeps beside them, not the whole card.
TEST_F(AppDelegateHome, TheVideoIngestTileSaysWhatItCopies)
{
    delegate.showHome();
    const QList<HomeTileView *> tiles = home()->tiles();
    const auto video = std::find_if(tiles.begin(), tiles.end(), [](HomeTileView *tile) { return tile->tile().title == "Video Ingest"; });
    ASSERT_NE(video, tiles.end());
    EXPECT_EQ((*video)->accessibleDescription(), "Clips copied with the files their camera keeps beside them, verified with checksums, "
                                                "with clip reports, camera letters and rolls, and a sync timeline.");
    main().hideHome();
}

// The Settings tile asks for the settings window as the menu's Settings... does.
TEST_F(AppDelegateHome, TheSettingsTileAsksForTheSettingsWindow)
{
    QSignalSpy asked(&main(), &MainController::preferencesRequested);
    delegate.showHome();
    click("Settings");
    EXPECT_EQ(asked.count(), 1);
    main().hideHome();
}

// A tile whose window is not there is greyed, says why and opens nothing when clicked;
// the others stay pressable.
TEST_F(AppDelegateHome, TilesWithoutTheirWindowAreGreyedWithTheReason)
{
    QStringList opened;
    delegate.apartWindows.cameraClock = {};
    delegate.apartWindows.videoIngest = {};
    delegate.apartWindows.newWeddingProject = [&] { opened.append("wedding"); };
    // As in a build without the wedding window, which the program otherwise always has.
    main().projectsAndPeople().weddingProjects.makeView = nullptr;
    delegate.showHome();
    const QHash<QString, QString> greyed{
        {"New Wedding Project", "Wedding projects come with the wedding project window, not in this version yet."},
        {"Camera Clock", "Camera clocks come with the Camera Clock window, not in this version yet."},
        {"Video Ingest", "Video ingest comes with its own window, not in this version yet."},
    };
    for (HomeTileView *tile : home()->tiles()) {
        SCOPED_TRACE(tile->tile().title.toStdString());
        EXPECT_EQ(tile->isEnabled(), !greyed.contains(tile->tile().title));
        EXPECT_EQ(tile->toolTip(), greyed.value(tile->tile().title));
        EXPECT_EQ(tile->statusTip(), greyed.value(tile->tile().title));
    }
    click("New Wedding Project");
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(main().homeShown());
}

// At launch the Home screen comes after everything the launch opened, unless the desktop
// asked to open a folder meanwhile or the user turned it off.
TEST(AppDelegateHomeAtLaunch, TheHomeScreenFollowsTheLaunchUnlessAFolderWasAskedFor)
{
    QTemporaryDir folder;
    const struct
    {
        const char *name;
        bool folderAskedFor;
        QVariant setting;
        bool shows;
        const char *startup = "empty";
    } cases[] = {
        {"a plain launch", false, {}, true},
        {"a folder asked for", true, {}, false},
        {"turned off", false, false, false},
        {"a session restored", false, {}, false, "restore"},
        {"no session to restore", false, {}, true, "restore"},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        Defaults::standard().setValue("showHomeAtLaunch", row.setting);
        Defaults::standard().setValue("startupOperation", row.startup);
        if (row.shows)
            Defaults::standard().remove("sessionTabs");
        else
            Defaults::standard().setValue("sessionTabs", QStringList{folder.path()});
        AppDelegate delegate({"/usr/bin/korvelo"});
        if (row.folderAskedFor)
            delegate.openURLs({QUrl::fromLocalFile(folder.path()).toString()});
        delegate.didFinishLaunching();
        EXPECT_FALSE(delegate.main().homeShown());
        QCoreApplication::processEvents();
        EXPECT_EQ(delegate.main().homeShown(), row.shows);
        delegate.willQuit();
    }
    for (const char *key : {"showHomeAtLaunch", "startupOperation", "sessionTabs"})
        Defaults::standard().remove(key);
}
