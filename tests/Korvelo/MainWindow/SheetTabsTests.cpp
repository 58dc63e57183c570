// The sheet tabs on their own: real folders read into real sheets, and small fakes of the
// window they are shown in, which note each call. The whole window's tabs are tried in
// MainControllerSheetsTests.cpp.
#include "Korvelo/MainWindow/SheetTabs.h"

#include "Korvelo/MainWindow/CullMode.h"
#include "Korvelo/MainWindow/Seams/Sheet/NetworkListings.h"
#include "Korvelo/MainWindow/Seams/Sheet/StatusLine.h"
#include "Platform/Settings/Defaults.h"
#include "tests/Korvelo/ContactSheet/Library/LibraryFixture.h"
#include "tests/Korvelo/MainWindow/FakeSheetWindow.h"

#include <QDir>

#include <functional>

namespace {

// Every neighbour of the tabs at once: the window of FakeSheetWindow, a real cull-mode
// question that a self-test never asks, and the status line and listings noted.
class TabNeighbours : public FakeSheetWindow, public StatusLine, public NetworkListings
{
public:
    // Nine slots, filled in order. The fakes stand in for eight of them; only the eighth, the cull
    // mode, is an object of its own.
    SheetTabs::Neighbours neighbours() { return {*this, *this, *this, *this, *this, *this, *this, cullMode, *this}; }

    // Built from this object while it is still being constructed. That works because base classes
    // are complete before the members are made.
    CullMode cullMode{*this};

    void updateStatus() override { calls << "updateStatus"; }
    void updateStatusSaying(const QString &said) override { calls << QStringLiteral("status ") + said; }
    // Only the folder's name is noted, so the tests see that a recheck was asked for and for which
    // sheet, and no listing is read.
    void recheckNetworkListing(const std::shared_ptr<SheetTab> &tab) override
    {
        calls << QStringLiteral("recheck ") + named(tab->library);
    }
};

// Gives each test its own fakes and tabs on top of the library fixture, which supplies the folder
// and the photos. A test that wants several fresh starts makes its own SheetTabs over the same
// fakes.
class SheetTabsAlone : public LibraryTest
{
protected:
    // Writes must end before the base class tears down, as they may still be going to the test's
    // files. A tab can be without a library, hence the test before each wait.
    void TearDown() override
    {
        for (const std::shared_ptr<SheetTab> &tab : tabs.tabs())
            if (tab->library)
                tab->library->waitForWrites();
        // Waiting on the tabs alone isn't enough: after a rescan the library the fakes have as
        // shown is not the one the tab holds.
        if (fakes.shown)
            fakes.shown->waitForWrites();
        // The setting lives in the shared defaults, so a value left here would be found by the
        // next test.
        Defaults::standard().remove("lastFolder");
        LibraryTest::TearDown();
    }

    TabNeighbours fakes;
    // Declared after the fakes because members are built in that order, and this one is made from
    // them.
    SheetTabs tabs{fakes.neighbours()};
};

TEST_F(SheetTabsAlone, OpenedFoldersGoInTheShownTabOrANewOneAndAFolderOpenAlreadySelectsItsTab)
{
    struct Case
    {
        const char *what;
        QList<std::pair<QString, bool>> opens; // folder, in a new tab
        QStringList tabs;
        int current;
        // What the last open alone noted: the list is cleared before each one.
        QStringList lastCalls;
    };
    // In the last case Day1 takes tab 0 and Day2 a new tab 1. Asking for Day1 again, even in a new
    // tab, leaves two tabs and goes back to 0, with no recheck since nothing was read.
    const QList<Case> cases{
        {"an empty folder says why", {{"Nothing", false}}, {"Nothing"}, 0,
         {"hideHome", "recheck Nothing", "show Nothing", "banner No photos in Nothing."}},
        {"a folder replaces the shown sheet", {{"Day1", false}, {"Day2", false}}, {"Day2"}, 0,
         {"hideHome", "recheck Day2", "show Day2"}},
        {"a new tab goes after the others", {{"Day1", false}, {"Day2", true}}, {"Day1", "Day2"}, 1,
         {"hideHome", "recheck Day2", "show Day2"}},
        {"a folder open already selects its tab", {{"Day1", false}, {"Day2", true}, {"Day1", true}}, {"Day1", "Day2"}, 0,
         {"hideHome", "show Day1"}},
    };
    // Each day gets one photo; "Nothing" gets none, which is what brings up its banner.
    for (const char *day : {"Day1/A", "Day2/B"})
        raw(day);
    for (const Case &test : cases) {
        SCOPED_TRACE(test.what);
        SheetTabs fresh(fakes.neighbours());
        // The fakes are shared by all the cases, so the sheet shown by the one before has to be
        // let go.
        fakes.shown = nullptr;
        for (const auto &[name, newTab] : test.opens) {
            fakes.calls.clear();
            // Makes the empty folder of the first case; for the days, which exist by now, it
            // changes nothing.
            QDir().mkpath(folder() + "/" + name);
            fresh.open({folder() + "/" + name}, true, newTab, false, false);
        }
        QStringList names;
        for (const std::shared_ptr<SheetTab> &tab : fresh.tabs())
            names << tab->library->displayName();
        EXPECT_EQ(names, test.tabs);
        EXPECT_EQ(fresh.currentTab(), test.current);
        EXPECT_EQ(fakes.calls, test.lastCalls);
        // TearDown waits only on the fixture's own tabs, so these have to be waited for before
        // they go out of scope.
        for (const std::shared_ptr<SheetTab> &tab : fresh.tabs())
            tab->library->waitForWrites();
    }
}

TEST_F(SheetTabsAlone, ClosingTabsShowsTheRightOne)
{
    struct Case
    {
        const char *what;
        std::function<void(SheetTabs &)> act;
        int tabsLeft;
        int current;
        QStringList calls;
    };
    // Each case starts from three untitled tabs, the last one shown.
    const QList<Case> cases{
        {"closing the shown last tab shows the one before", [](SheetTabs &t) { t.closeTab(2); }, 2, 1, {"show untitled"}},
        {"closing the shown middle tab shows the one after", [](SheetTabs &t) {
             // Two shows are expected here: one from this selection and one from the close. Of
             // tabs 0, 1 and 2 the middle one goes, the last slides down to 1, and the current
             // index stays 1.
             t.selectTab(1);
             t.closeTab(1);
         }, 2, 1, {"show untitled", "show untitled"}},
        {"closing other tabs keeps one", [](SheetTabs &t) { t.closeOtherTabs(0); }, 1, 0, {"show untitled"}},
        {"the tab menu closes other tabs", [](SheetTabs &t) { t.tabMenuAction(1, "Close Other Tabs"); }, 1, 0,
         {"show untitled"}},
        {"a tab that isn't there stays open", [](SheetTabs &t) { t.closeTab(3); }, 3, 2, {}},
        {"selecting the shown tab shows nothing", [](SheetTabs &t) { t.selectTab(2); }, 3, 2, {}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.what);
        SheetTabs fresh(fakes.neighbours());
        // Each new tab becomes the shown one, so the act starts at index 2.
        for (int tab = 0; tab < 3; ++tab)
            fresh.newTab();
        fakes.calls.clear();
        test.act(fresh);
        EXPECT_EQ(fresh.tabs().size(), test.tabsLeft);
        EXPECT_EQ(fresh.currentTab(), test.current);
        // All the tabs are called untitled, so the calls only tell how often a sheet was shown;
        // which one it was comes from the index above.
        EXPECT_EQ(fakes.calls, test.calls);
    }
}

TEST_F(SheetTabsAlone, ARescanAskedForPutsTheSheetReadAgainInPlaceAndSaysHowManyPhotos)
{
    raw("A");
    raw("B");
    tabs.open({folder()}, false, false, false, false);
    // Added behind the open sheet's back: it was read with two photos, and the rescan has to find
    // the third.
    raw("C");
    fakes.calls.clear();
    tabs.rescanAsked();
    EXPECT_EQ(fakes.calls, (QStringList{"install " + QDir(folder()).dirName(), "status Rescanned: 3 photos"}));
    // Pointers are compared, not contents: a rescan reads the folder into a new library instead of
    // changing the old one.
    EXPECT_NE(fakes.shown, tabs.tabs().first()->library);

    // Read again with the same files, it says nothing changed.
    fakes.calls.clear();
    // The sheet is installed again even when the files are the same; only the words in the status
    // line differ.
    tabs.rescanAsked();
    EXPECT_EQ(fakes.calls, (QStringList{"install " + QDir(folder()).dirName(), "status Nothing changed in this folder"}));
}

} // namespace
