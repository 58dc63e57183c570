// The folder changes on their own: real folders read into real sheets, and small fakes of
// the window and the tabs, which note each call. The whole window's folder changes are
// tried in MainControllerFolderChangesTests.cpp.
#include "Korvelo/MainWindow/FolderChanges.h"

#include "Korvelo/MainWindow/Seams/Sheet/CommandTargets.h"
#include "Korvelo/MainWindow/Seams/Loupe/LoupeRefresh.h"
#include "Korvelo/MainWindow/Seams/Sheet/SheetLoading.h"
#include "Korvelo/MainWindow/Seams/Sheet/SheetWatching.h"
#include "Korvelo/MainWindow/Seams/Sheet/TabChanges.h"
#include "Korvelo/MainWindow/Seams/Sheet/TabChoosing.h"
#include "Korvelo/Navigator/SheetWatch.h"
#include "Platform/Settings/Defaults.h"
#include "tests/Korvelo/ContactSheet/Library/LibraryFixture.h"
#include "tests/Korvelo/MainWindow/FakeSheetWindow.h"

#include <QDir>
#include <QFileInfo>

#include <optional>

namespace {

// Every neighbour of the folder changes at once: the window of FakeSheetWindow, tabs the
// test lays out, and the loading and tab changes noted.
class FolderNeighbours : public FakeSheetWindow,
                       public LoupeRefresh,
                       public SheetWatching,
                       public TabChoosing,
                       public SheetLoading,
                       public TabChanges,
                       public CommandTargets
{
public:
    // One object stands in for every neighbour, so calls made through different interfaces land in
    // the same list and their order can be compared.
    FolderChanges::Neighbours neighbours()
    {
        return {*this, *this, *this, *this, *this, *this, *this, *this, *this, *this, *this, *this, *this};
    }

    QList<std::shared_ptr<SheetTab>> sheetTabs;
    // -1 stands for no tab. replaceCurrentTab() uses this as an index, so a test must lay out a
    // tab and set it before anything replaces the current one.
    int current = -1;

    void refreshLoupe() override { calls << "refreshLoupe"; }
    SheetWatch &sheetWatch() override { return m_watch; }

    const QList<std::shared_ptr<SheetTab>> &tabs() const override { return sheetTabs; }
    int currentTab() const override { return current; }
    void selectTab(int index) override { calls << QStringLiteral("select %1").arg(index); }

    // Only the folders are noted; the four flags are dropped, so an expected call reads just "open
    // " and the paths joined by commas.
    void open(const QStringList &folders, bool, bool, bool, bool) override
    {
        calls << QStringLiteral("open ") + folders.join(QLatin1Char(','));
    }
    void rescan(const std::optional<QSet<QString>> &) override { calls << "rescan"; }

    // The tab is really swapped as well as noted, so that a test can look at the new tab's
    // selection afterwards.
    void replaceCurrentTab(std::shared_ptr<SheetTab> tab) override
    {
        sheetTabs[current] = std::move(tab);
        calls << "replaceCurrentTab";
    }
    void ingestFinished(const QStringList &folders) override
    {
        calls << QStringLiteral("ingestFinished ") + folders.join(QLatin1Char(','));
    }
    void waitForStacksSoon(const std::shared_ptr<Library> &, std::chrono::milliseconds) override
    {
        calls << "waitForStacksSoon";
    }
    void updateTitle() override { calls << "updateTitle"; }

    QList<int> opPhotos() const override { return selection; }
    // Hands over the selection even when it is empty, so these tests never meet the case of a
    // refusal, which would be no value.
    std::optional<QList<int>> needPhotos(const QString &) override { return selection; }
    QList<Variables::Context> contexts(const QList<int> &) const override { return {}; }

private:
    SheetWatch m_watch;
};

// The layout covers three kinds of folder: Shoot holds photos directly, Trip only in its subfolder
// Day1, and Card holds none.
class FolderChangesAlone : public LibraryTest
{
protected:
    void SetUp() override
    {
        // The base goes first because path() builds on its folder().
        LibraryTest::SetUp();
        raw("Shoot/A");
        raw("Shoot/B");
        raw("Trip/Day1/C");
        QDir().mkpath(path("Card"));
    }
    void TearDown() override
    {
        // Writes still under way must end before the base takes its fixture down. A tab may have
        // no library, and the shown library is waited for on its own in case no tab holds it.
        for (const std::shared_ptr<SheetTab> &tab : fakes.sheetTabs)
            if (tab->library)
                tab->library->waitForWrites();
        if (fakes.shown)
            fakes.shown->waitForWrites();
        Defaults::standard().remove("cullMode");
        LibraryTest::TearDown();
    }

    QString path(const QString &name) const { return folder() + "/" + name; }

    // The sheet of `name` (subfolders read with `recursive`), shown in the only tab.
    void showSheet(const QString &name, bool recursive)
    {
        fakes.shown = LibraryTest::open({path(name)}, recursive);
        fakes.sheetTabs = {std::make_shared<SheetTab>(fakes.shown)};
        fakes.current = 0;
        // Cleared last, so a test sees only the calls that its own steps cause.
        fakes.calls.clear();
    }

    // Must stay above `changes`, whose initialiser already calls fakes.neighbours(); members are
    // built in the order they are declared.
    FolderNeighbours fakes;
    FolderChanges changes{fakes.neighbours()};
};

TEST_F(FolderChangesAlone, AMovedFolderReopensItsSheetAtTheNewPlaceOrRescansASheetHoldingPhotosBelowIt)
{
    struct Case
    {
        const char *what;
        const char *sheet;
        bool recursive;
        QString old;
        // No value means that the folder is gone, not moved.
        std::optional<QString> now;
        QStringList calls;
    };
    const QString f = folder();
    // Paths match by whole folder names. When f becomes f2, the sheet f/Shoot keeps its remainder
    // and reopens as f2/Shoot; f/Sho is the beginning of f/Shoot as text but does not enclose it,
    // so nothing is called.
    const QList<Case> cases{
        {"the sheet's folder renamed", "Shoot", false, f + "/Shoot", f + "/Renamed", {"open " + f + "/Renamed"}},
        {"the sheet's folder gone opens its parent", "Shoot", false, f + "/Shoot", std::nullopt, {"open " + f}},
        {"an enclosing folder moved", "Shoot", false, f, f + "2", {"open " + f + "2/Shoot"}},
        {"a subfolder holding the sheet's photos", "Trip", true, f + "/Trip/Day1", f + "/Trip/Day9", {"rescan"}},
        {"a folder with a longer name", "Shoot", false, f + "/Sho", f + "/Other", {}},
        {"another folder", "Shoot", false, f + "/Card", f + "/Cards", {}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.what);
        // A fresh sheet for each case also empties the noted calls, so no case sees the effects of
        // the one before.
        showSheet(test.sheet, test.recursive);
        changes.folderMoved(test.old, test.now);
        EXPECT_EQ(fakes.calls, test.calls);
    }
}

TEST_F(FolderChangesAlone, AMountedDriveRefillsTheSheetsThatOpenedEmptyOnIt)
{
    showSheet("Shoot", false);
    const std::shared_ptr<Library> card = LibraryTest::open({path("Card")}, false);
    fakes.sheetTabs.append(std::make_shared<SheetTab>(card));
    // A tab without any library has to be passed over.
    fakes.sheetTabs.append(std::make_shared<SheetTab>());
    changes.driveMounted("/media/elsewhere");
    EXPECT_TRUE(fakes.calls.isEmpty());
    // This mount encloses both Shoot and Card, yet only Card is reported: Shoot already has its
    // photos. The mount before it encloses neither.
    changes.driveMounted(folder());
    EXPECT_EQ(fakes.calls, QStringList{"ingestFinished " + path("Card")});
}

TEST_F(FolderChangesAlone, AddedFoldersJoinTheShownSheetKeepingItsSelectionOrOpenWithoutOne)
{
    // No sheet is shown yet, so there is nothing to join and the folder is opened instead.
    changes.addFolders({path("Shoot")});
    EXPECT_EQ(fakes.calls, QStringList{"open " + path("Shoot")});

    showSheet("Shoot", false);
    // The trailing slash must not make the same folder look like a new one, or Shoot would be
    // added a second time.
    changes.addFolders({path("Shoot") + "/"});
    EXPECT_TRUE(fakes.calls.isEmpty()) << "a folder the sheet holds already";

    fakes.selection = {indexOf(*fakes.shown, "B.CR3")};
    changes.addFolders({path("Card")});
    // The expected text is built after the call, so fakes.shown is the joined library here. The
    // tab has to be replaced before the window shows it.
    EXPECT_EQ(fakes.calls, (QStringList{"replaceCurrentTab", "show " + FakeSheetWindow::named(fakes.shown)}));
    EXPECT_EQ(fakes.shown->folders(), (QStringList{path("Shoot"), path("Card")}));
    ASSERT_EQ(fakes.sheetTabs.first()->selected.size(), 1);
    // The selection is kept as positions, and a joined library may order its photos differently.
    // Looking up the file name at the selected position shows that it is still the same photo.
    EXPECT_EQ(QFileInfo(fakes.shown->photos().at(*fakes.sheetTabs.first()->selected.cbegin()).url()).fileName(), "B.CR3");
}

} // namespace
