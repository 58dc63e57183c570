/*
 * Checks the commands that open the metadata panels, and what two of those panels do to the sheet
 * behind them. A command puts a HostedWindow into the controller's panels under a fixed key, and
 * the tests reach the window and its view through that key. Keywords go from the shared
 * KeywordStore to the photos selected in the grid, so a test shows a library and sets a selection
 * before it applies them.
 */
#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/Common/Windows/HostedWindow.h"
#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/ContactSheet/Library/CustomSort.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/MetadataPanels.h"
#include "Korvelo/MainWindow/PanelWindows.h"
#include "Korvelo/MainWindow/SheetDataSource.h"
#include "Korvelo/MainWindow/SheetToolbarCommands.h"
#include "Korvelo/MainWindow/WindowMessages.h"
#include "Korvelo/MetadataWindows/CustomSortsView.h"
#include "Korvelo/MetadataWindows/Keywords/KeywordStore.h"
#include "KorveloCore/Metadata/IPTC.h"
#include "Platform/Settings/Defaults.h"
#include "tests/Korvelo/ContactSheet/Library/LibraryFixture.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Wait.h"

namespace {

const QString keywordsField = QStringLiteral("Keywords");
const QString hierarchyField = QStringLiteral("Hierarchical Keywords");

class MainControllerPanelCommands : public LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        controller.setGrid(&grid);
    }
    void TearDown() override
    {
        for (HostedWindow *window : controller.panelWindows().panels)
            window->close();
        // Each window's frame is stored under KV and its key, such as KVcodes; left there, it
        // would place and size the same panel in the next test.
        for (const QString key : {"codes", "seqn", "user", "keywords", "structured", "customSorts"})
            Defaults::standard().remove(QStringLiteral("KV") + key);
        // The store is shared by the whole process, so anything left in add would outlive this
        // test's controller.
        KeywordStore::shared().add = nullptr;
        LibraryTest::TearDown();
    }

    void show(std::shared_ptr<Library> library)
    {
        controller.setLibrary(std::move(library));
        grid.reloadData();
    }

    GridView grid;
    MainController controller;
};

// What one command should open: its window's key and title, the size of the view at first showing,
// and whether it stays on top of other windows.
struct PanelCase
{
    void (MetadataPanels::*command)();
    const char *key;
    const char *title;
    QSize size;
    bool floats;
};

// Runs each command twice: the first run must make the window, the second must find the same
// window with the same view, so that what an open panel holds isn't lost.
TEST_F(MainControllerPanelCommands, EachCommandKeepsOneWindowUnderItsKeyWithItsTitleAndFrameName)
{
    const PanelCase cases[] = {
        {&MetadataPanels::showCodeReplacements, "codes", "Code Replacements", {720, 360}, false},
        {&MetadataPanels::showSequence, "seqn", "Set Sequence Variable", {460, 170}, false},
        {&MetadataPanels::showUserVariables, "user", "User/Client Variables", {720, 520}, false},
        {&MetadataPanels::showKeywords, "keywords", "Keywords", {320, 520}, true},
        {&MetadataPanels::showStructuredKeywords, "structured", "Structured Keywords", {380, 560}, true},
        {&MetadataPanels::openCustomSorts, "customSorts", "Custom Sorts", {640, 420}, false},
    };
    for (const PanelCase &panel : cases) {
        (controller.metadataPanels().*panel.command)();
        HostedWindow *window = controller.panelWindows().panels.value(QString::fromLatin1(panel.key));
        ASSERT_NE(window, nullptr) << panel.key;
        EXPECT_EQ(window->windowTitle(), panel.title);
        EXPECT_EQ(window->autosaveName(), QStringLiteral("KV") + panel.key);
        EXPECT_EQ(window->view()->size(), panel.size) << panel.key;
        EXPECT_TRUE(window->isVisible()) << panel.key;
        EXPECT_EQ(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint), panel.floats) << panel.key;
        QWidget *view = window->view();
        (controller.metadataPanels().*panel.command)();
        EXPECT_EQ(controller.panelWindows().panels.value(QString::fromLatin1(panel.key)), window) << panel.key;
        EXPECT_EQ(window->view(), view) << "an open panel is not rebuilt";
        EXPECT_TRUE(window->isVisible()) << panel.key;
    }
}

// Sorts by a custom order named By name, then deletes it in the panel. With no custom sort left to
// name, the sheet falls back to capture time, yet keeps the reversed direction that setCustomSort
// was given as true.
TEST_F(MainControllerPanelCommands, SavingAnEmptyCustomSortListPutsACustomSortedSheetBackOnCaptureTime)
{
    raw(QStringLiteral("A"));
    raw(QStringLiteral("B"));
    show(open());
    CustomSort byName;
    byName.name = QStringLiteral("By name");
    byName.primary = QStringLiteral("{filename}");
    CustomSort::setAll({byName});
    controller.sheetToolbarCommands().setCustomSort(byName.name, true);
    controller.sheetToolbarCommands().showCustomSorts();
    auto *view = qobject_cast<CustomSortsView *>(controller.panelWindows().panels.value(QStringLiteral("customSorts"))->view());
    ASSERT_NE(view, nullptr);
    // Walks a copy of the list, because removeSort changes the one the view holds.
    for (const CustomSort &sort : QList<CustomSort>(view->sorts()))
        view->removeSort(sort.id);
    view->save();
    EXPECT_TRUE(CustomSort::all().isEmpty());
    EXPECT_EQ(controller.library()->sort(), SortMethod::captureTime);
    EXPECT_TRUE(controller.library()->isReversed());
    EXPECT_FALSE(controller.panelWindows().panels.contains(QStringLiteral("customSorts"))) << "Save closes the panel";
}

// IMG_1 starts with Wedding in its sidecar and IMG_2 with nothing. Applying wedding and Rings
// leaves IMG_1 at Wedding, Rings, since case doesn't count when keywords are compared and the
// spelling already there stays; IMG_2 takes both as given.
TEST_F(MainControllerPanelCommands, TheKeywordPanelsAddToTheOperationPhotosWithoutDoublingAKeyword)
{
    Fixtures::writeSidecar(folder(), "IMG_1.xmp", {.keywords = {"Wedding"}});
    touch("IMG_1.NEF", "raw");
    raw(QStringLiteral("IMG_2"));
    raw(QStringLiteral("IMG_3"));
    show(open());
    controller.metadataPanels().showStructuredKeywords();
    grid.setSelection({0, 1});
    KeywordStore::shared().apply({"wedding", "Rings"}, QStringLiteral("Wedding|Ceremony|Rings"));
    // The banner comes once the keywords are added, so it is waited for before the metadata is
    // read.
    ASSERT_TRUE(Wait::until([&] { return controller.windowMessages().banner().text.contains("Added"); }));
    EXPECT_EQ(controller.windowMessages().banner().text.trimmed(), "Added wedding, Rings to 2 photos");
    Library &library = *controller.library();
    EXPECT_EQ(library.readMetadata(0).value(keywordsField), "Wedding, Rings");
    EXPECT_EQ(library.readMetadata(1).value(keywordsField), "wedding, Rings");
    EXPECT_EQ(library.readMetadata(1).value(hierarchyField), "Wedding|Ceremony|Rings");
    EXPECT_TRUE(library.readMetadata(2).isEmpty()) << "not selected";

    grid.setSelection({});
    controller.metadataPanels().addKeywords({"Rings"}, std::nullopt, std::nullopt);
    EXPECT_EQ(controller.windowMessages().banner().text.trimmed(), "Select the photos to add keywords to.");
}

} // namespace
