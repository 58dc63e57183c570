#include "Korvelo/Shell/AppDelegate.h"

#include "Korvelo/Common/Desktop/Beep.h"
#include "Korvelo/Common/Controls/CommandAction.h"
#include "Korvelo/Common/Windows/HostedWindow.h"
#include "Korvelo/Common/Controls/Unavailable.h"
#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/CullKeys.h"
#include "Korvelo/FindCommands/FindCommands.h"
#include "Korvelo/MainWindow/PhotoMenus.h"
#include "Korvelo/MainWindow/PreviewWiring.h"
#include "Korvelo/MainWindow/ProjectsAndPeople.h"
#include "Korvelo/MainWindow/SheetDataSource.h"
#include "Korvelo/MainWindow/SheetOutput.h"
#include "Korvelo/MainWindow/SheetTabs.h"
#include "Korvelo/MainWindow/WindowMessages.h"
#include "Korvelo/ProjectSheet/WeddingProjectView.h"
#include "Korvelo/SheetChrome/MiddleElidedLabel.h"
#include "Korvelo/SheetChrome/ClassFilterControl.h"
#include "Korvelo/SheetChrome/SheetStatusBar.h"
#include "Korvelo/SheetChrome/SheetToolbar.h"
#include "Korvelo/SheetChrome/StarFilterControl.h"
#include "Korvelo/Shell/ApplicationBus.h"
#include "Korvelo/Shell/MainMenu.h"
#include "Korvelo/Shell/SimpleMenus.h"
#include "Korvelo/SpaceSaver/SpaceSaverDropperPanel.h"
#include "Platform/Settings/Defaults.h"
#include "tests/Korvelo/ContactSheet/Library/LibraryFixture.h"
#include "tests/support/Fixtures.h"

#include <QMainWindow>
#include <QMenu>

#include <gtest/gtest.h>

namespace {

// The delegate's menu in front of a controller showing a sheet of real photos; items are
// chosen as a mouse would choose them.
class MenuCommands : public LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        delegate.buildMenu();
        Beep::setListener([this] { ++beeps; });
    }
    void TearDown() override
    {
        Beep::setListener({});
        Defaults::standard().remove(SimpleMenus::setting);
        LibraryTest::TearDown();
    }

    void showSheet(int count)
    {
        for (int i = 0; i < count; ++i)
            Fixtures::writeJpeg(folder(), QStringLiteral("IMG_%1.JPG").arg(i));
        delegate.main().setLibrary(open());
        delegate.main().grid()->reloadData();
    }

    // The item at a path of titles, from the bar's menu down.
    QAction *item(const QStringList &path)
    {
        QMenu *menu = MainMenu::menu(*delegate.menuBar(), path.first());
        for (const QString &title : path.mid(1)) {
            QAction *found = nullptr;
            for (QAction *action : menu ? menu->actions() : QList<QAction *>{})
                if (action->text() == title)
                    found = action;
            if (!found || !found->menu())
                return found;
            menu = found->menu();
        }
        return nullptr;
    }
    void choose(const QStringList &path)
    {
        QAction *action = item(path);
        ASSERT_TRUE(action) << path.join(QStringLiteral(" › ")).toStdString();
        action->trigger();
    }
    const SheetFilter &filter() { return delegate.main().library()->filter(); }

    AppDelegate delegate{{QStringLiteral("/usr/bin/korvelo")}};
    std::unique_ptr<QMenu> photoMenu;
    int beeps = 0;
};

} // namespace

// The Ratings and Color Classes items turn their filter on with the set their tag names.
TEST_F(MenuCommands, ViewFiltersFollowTheItemsTags)
{
    showSheet(2);
    struct Row
    {
        QStringList path;
        QSet<int> stars;
        QSet<int> classes;
    };
    const QList<Row> rows{
        {{"View", "Ratings", "3 or more Stars"}, {3, 4, 5}, SheetFilter::everyClass()},
        {{"View", "Ratings", "5 Stars only"}, {5}, SheetFilter::everyClass()},
        {{"View", "Ratings", "All"}, SheetFilter::everyStar(), SheetFilter::everyClass()},
        {{"View", "Color Classes", "None"}, SheetFilter::everyStar(), {0}},
        {{"View", "Color Classes", "2 - Yellow"}, SheetFilter::everyStar(), {2}},
        {{"View", "Color Classes", "All"}, SheetFilter::everyStar(), SheetFilter::everyClass()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.path.last().toStdString());
        choose(row.path);
        EXPECT_TRUE(filter().starsOn);
        EXPECT_EQ(filter().stars, row.stars);
        EXPECT_EQ(filter().classes, row.classes);
        choose({"View", "Ratings", "All"});
        choose({"View", "Color Classes", "All"});
    }
    choose({"View", "Tagged"});
    EXPECT_EQ(filter().view, SheetFilter::View::tagged);
    EXPECT_EQ(delegate.main().sheetDataSource().numberOfItems(), 0);
}

// Paste Files without a sheet says where to paste; Ingest From Selection without a
// selection beeps and opens nothing; tab cycling needs two tabs.
TEST_F(MenuCommands, CommandsWithoutWhatTheyNeedSaySo)
{
    int ingests = 0;
    delegate.showIngest = [&](const IngestRequest &) { ++ingests; };
    showSheet(2);
    choose({"File", "Ingest From Selection..."});
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(ingests, 0);
    delegate.main().setLibrary(nullptr);
    beeps = 0;

    choose({"Edit", "Paste Files"});
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(delegate.main().windowMessages().banner().text.trimmed(), QStringLiteral("Open the folder to paste into first."));
    delegate.main().sheetTabs().newTab();
    choose({"Window", "Select Next Tab"});
    EXPECT_EQ(delegate.main().sheetTabs().currentTab(), 0);
}

// A command with nothing to act on says what it found in the sheet's status line, in its
// own words, where the sheet alone would look as before or simply empty.
TEST_F(MenuCommands, CommandsThatFindNothingSaySo)
{
    // Unrated, without a colour class, untagged, upright, uncropped, never transferred.
    for (int i = 0; i < 2; ++i)
        Fixtures::writeJpeg(folder(), QStringLiteral("IMG_%1.JPG").arg(i));
    delegate.main().sheetTabs().open({folder()}, false, false, false, false);
    ASSERT_TRUE(delegate.main().library());
    const auto statusText = [&] { return delegate.main().views().statusBar->text()->text(); };
    struct Row
    {
        QStringList path;
        QString said;
    };
    const QList<Row> rows{
        {{"Edit", "Select Tagged"}, "No photos are tagged"},
        {{"Edit", "Select by Rating", "5 Stars"}, "No photos are rated 5 stars"},
        {{"Edit", "Select by Rating", "1 Star"}, "No photos are rated 1 star"},
        {{"Edit", "Select by Rating", "Any Rating"}, "No photos are rated"},
        {{"Edit", "Select by Color Class", "Yellow"}, "No photos are in color class 2"},
        {{"Edit", "Select by Color Class", "Any Color Class"}, "No photos have a color class"},
        {{"Edit", "Select Rotated"}, "No photos are rotated"},
        {{"Edit", "Select Cropped"}, "No photos are cropped"},
        {{"Edit", "Select Transferred"}, "No photos are marked transferred"},
        {{"Edit", "Clear Transferred"}, "Nothing was marked transferred"},
        {{"View", "Ratings", "5 Stars only"}, "No photos are rated 5 stars"},
        {{"View", "Ratings", "3 or more Stars"}, "No photos are rated 3 stars or more"},
        {{"View", "Color Classes", "2 - Yellow"}, "No photos are in color class 2"},
        {{"View", "Color Classes", "None"}, ""},
        {{"View", "Rescan"}, "Nothing changed in this folder"},
        {{"View", "Refresh"}, "Nothing changed in this folder"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.path.join(QStringLiteral(" \u203A ")).toStdString());
        choose({"Edit", "Select All"});
        choose(row.path);
        if (row.said.isEmpty())
            EXPECT_FALSE(statusText().startsWith(u"No photos")) << statusText().toStdString() << " (every photo shows)";
        else
            EXPECT_TRUE(statusText().startsWith(row.said + QStringLiteral("  \u00B7  "))) << statusText().toStdString();
        choose({"View", "Ratings", "All"});
        choose({"View", "Color Classes", "All"});
    }

    // The toolbar's filter boxes: hiding a class or a rating no photo holds leaves the
    // sheet as it was, and says why.
    SheetToolbar *toolbar = delegate.main().views().toolbar;
    toolbar->classes()->onChange(SheetFilter::everyClass() - QSet<int>{8});
    EXPECT_TRUE(statusText().startsWith(QStringLiteral("No photos are in color class 8  \u00B7  "))) << statusText().toStdString();
    toolbar->stars()->onChange(SheetFilter::everyStar() - QSet<int>{5});
    EXPECT_TRUE(statusText().startsWith(QStringLiteral("No photos are rated 5 stars  \u00B7  "))) << statusText().toStdString();
    toolbar->stars()->onChange(SheetFilter::everyStar() - QSet<int>{0});
    EXPECT_TRUE(statusText().startsWith(QStringLiteral("No photos match  \u00B7  "))) << "every photo is unrated: none shows";

    // A folder that changed says how many photos it holds now.
    Fixtures::writeJpeg(folder(), QStringLiteral("IMG_2.JPG"));
    choose({"View", "Rescan"});
    EXPECT_TRUE(statusText().startsWith(QStringLiteral("Rescanned: 3 photos"))) << statusText().toStdString();
}

// The Tools menu's file and position items are live and reach their commands: with a
// sheet open and nothing chosen, each beeps and asks for photos in its own words.
TEST_F(MenuCommands, ToolsFileAndPositionItemsAskForPhotosFirst)
{
    showSheet(1);
    const std::pair<const char *, const char *> items[] = {
        {"Convert RAW to DNG...", "convert"},
        {"Apply Rotation to JPEGs...", "rotate"},
        {"Trim Data After End of JPEGs", "trim"},
        {"Embed ICC Profile into JPEGs", "update"},
        {"Extract JPEG Previews from RAW Photos", "extract from"},
        {"Reverse Geocode", "geocode"},
        {"Import GPS Coordinates...", "place"},
        {"Set GPS Coordinates...", "place"},
    };
    for (const auto &[title, verb] : items) {
        QAction *tool = item({QStringLiteral("Tools"), QString::fromUtf8(title)});
        ASSERT_TRUE(tool) << title;
        EXPECT_TRUE(tool->isEnabled()) << title;
        delegate.main().windowMessages().hideBanner();
        tool->trigger();
        EXPECT_EQ(delegate.main().windowMessages().banner().text.trimmed(),
                  QStringLiteral("Select the photos to %1 first.").arg(QLatin1String(verb)))
            << title;
    }
    EXPECT_EQ(beeps, 8);
}

// Ingest From Selection hands the selected photos, in sheet order, to the ingest window
// it opens.
TEST_F(MenuCommands, IngestFromSelectionHandsOverTheSelectedPhotos)
{
    showSheet(3);
    QStringList added;
    bool opened = false;
    delegate.showIngest = [&](const IngestRequest &request) { opened = request.extraSources.isEmpty(); };
    delegate.addSelectionToIngest = [&](const QStringList &files) { added = files; };
    delegate.main().grid()->setSelection({2, 0});
    choose({"File", "Ingest From Selection..."});
    EXPECT_TRUE(opened);
    const QList<Photo> &photos = delegate.main().library()->photos();
    EXPECT_EQ(added, QStringList({photos.at(0).url(), photos.at(2).url()}));
}

// View › Simple Menus turns the mode over, stores it, and the menu follows at once.
TEST_F(MenuCommands, SimpleMenusToggleStoresTheModeAndTrimsTheMenu)
{
    QAction *tools = MainMenu::menu(*delegate.menuBar(), QStringLiteral("Tools"))->menuAction();
    choose({"View", "Simple Menus"});
    EXPECT_EQ(Defaults::standard().boolValue(SimpleMenus::setting), true);
    EXPECT_FALSE(tools->isVisible());
    choose({"View", "Simple Menus"});
    EXPECT_EQ(Defaults::standard().boolValue(SimpleMenus::setting), false);
    EXPECT_TRUE(tools->isVisible());
}

// While the loupe has the keys, Deselect All leaves the sheet's selection and Close goes
// back to the sheet instead of closing the tab; back in the sheet Deselect All empties it.
TEST_F(MenuCommands, TheLoupeKeepsTheSelectionAndCloseReturnsToTheSheet)
{
    showSheet(3);
    delegate.main().sheetTabs().newTab();
    delegate.main().sheetTabs().open({folder()}, false, false, false, false);
    GridView *grid = delegate.main().grid();
    grid->setSelection({0, 1});
    delegate.main().previewWiring().showLoupe(0);
    ASSERT_EQ(delegate.main().place().mode(), MainController::Mode::loupe);
    ASSERT_TRUE(delegate.main().cullKeys().previewKey());

    choose({"Edit", "Deselect All"});
    EXPECT_EQ(grid->selectedItems(), QList<int>({0, 1}));
    choose({"File", "Close Contact Sheet Tab"});
    EXPECT_EQ(delegate.main().place().mode(), MainController::Mode::grid);
    EXPECT_EQ(delegate.main().sheetTabs().tabs().size(), 1);

    choose({"Edit", "Deselect All"});
    EXPECT_TRUE(grid->selectedItems().isEmpty());
}

// The loupe's right-click menu speaks for its one photo, whatever the sheet has selected.
TEST_F(MenuCommands, TheLoupesMenuCountsOnePhoto)
{
    EXPECT_FALSE(delegate.main().photoMenus().loupeMenu()) << "no sheet, no photo";
    showSheet(3);
    delegate.main().grid()->setSelection({0, 1, 2});
    delegate.main().previewWiring().showLoupe(1);
    const std::unique_ptr<QMenu> menu(delegate.main().photoMenus().loupeMenu());
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("1 photo"));
}

// New Wedding Project opens the wedding project window at once, as a window-modal sheet
// of the main window.
TEST_F(MenuCommands, NewWeddingProjectOpensTheWeddingWindow)
{
    for (QAction *top : delegate.menuBar()->actions())
        emit top->menu()->aboutToShow();
    ASSERT_TRUE(item({"File", "New Wedding Project..."})->isEnabled());
    choose({"File", "New Wedding Project..."});
    const auto views = delegate.main().window()->findChildren<WeddingProjectView *>();
    ASSERT_EQ(views.size(), 1);
    QWidget *sheet = views.first()->window();
    EXPECT_EQ(sheet->size(), QSize(720, 680));
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    sheet->close();
}

// The items answered by a window built apart are greyed with its reason while that
// window is not set, in the main menu and the photo menu alike, and light up and run as
// soon as it is (the menu looks again each time it opens).
TEST_F(MenuCommands, ItemsOfWindowsBuiltApartWaitForTheirWindow)
{
    // As in a build without the wedding, People and upload windows, which the program otherwise
    // always has.
    delegate.main().projectsAndPeople().weddingProjects.makeView = nullptr;
    delegate.main().projectsAndPeople().peopleWindows = {};
    delegate.main().sheetOutput().presentUpload = nullptr;
    for (QAction *top : delegate.menuBar()->actions())
        emit top->menu()->aboutToShow();
    showSheet(2);
    delegate.main().grid()->setSelection({0, 1});
    const struct
    {
        QStringList path;
        QString why;
    } rows[] = {
        {{"File", "FTP Photos As..."}, Unavailable::upload},
        {{"File", "Upload..."}, Unavailable::upload},
        {{"File", "New Wedding Project..."}, Unavailable::weddingProjects},
        {{"Find", "Find People..."}, Unavailable::people},
        {{"Image", "Not This Person"}, Unavailable::people},
    };
    const auto photoMenuItem = [this](const QString &title) -> QAction * {
        photoMenu.reset(delegate.main().photoMenus().gridMenu(0));
        for (QAction *action : photoMenu->actions())
            if (action->text() == title)
                return action;
        return nullptr;
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.path.join(" › ").toStdString());
        QAction *action = item(row.path);
        ASSERT_TRUE(action);
        EXPECT_FALSE(action->isEnabled());
        EXPECT_EQ(action->statusTip(), row.why);
        EXPECT_EQ(action->toolTip(), row.why);
    }
    ASSERT_TRUE(photoMenuItem("Upload\u2026"));
    EXPECT_FALSE(photoMenuItem("Upload\u2026")->isEnabled());
    EXPECT_EQ(photoMenuItem("Upload\u2026")->statusTip(), Unavailable::upload);

    QStringList opened;
    delegate.main().sheetOutput().presentUpload = [&](const QList<int> &photos, QWidget *) {
        opened.append(QStringLiteral("upload %1").arg(photos.size()));
    };
    delegate.showSpaceSaver = [&] { opened.append("space saver"); };
    delegate.main().projectsAndPeople().weddingProjects.makeView =
        [&](const std::optional<Project> &, std::function<void()>, std::function<void(const Project &)>) {
            opened.append("wedding");
            return new QWidget;
        };
    delegate.main().projectsAndPeople().peopleWindows.available = [] { return true; };
    for (QAction *top : delegate.menuBar()->actions())
        emit top->menu()->aboutToShow();
    for (const auto &row : rows) {
        SCOPED_TRACE(row.path.join(" › ").toStdString());
        // People are there, but no person's sheet shows: the item now says that instead.
        if (row.path.last() == "Not This Person") {
            EXPECT_FALSE(item(row.path)->isEnabled());
            EXPECT_TRUE(item(row.path)->statusTip().contains("person's sheet"));
            continue;
        }
        EXPECT_TRUE(item(row.path)->isEnabled());
        EXPECT_EQ(item(row.path)->statusTip(), QString());
        EXPECT_NE(item(row.path)->toolTip(), row.why);
    }
    EXPECT_TRUE(photoMenuItem("Upload\u2026")->isEnabled());
    choose({"File", "Upload..."});
    choose({"File", "Space Saver", "Space Saver Dropper..."});
    choose({"File", "New Wedding Project..."});
    EXPECT_EQ(opened, QStringList({"upload 2", "space saver", "wedding"}));
}

// Find Words in Photos waits for text recognition, which the launch installs; the signing certificate's pane, offered
// with the signing preview, for a signing identity.
TEST_F(MenuCommands, WordsInPhotosAreGreyedAndTheCertificatePaneIsOffered)
{
    EXPECT_FALSE(item({"Find", "Find Words in Photos..."})->isEnabled());
    EXPECT_EQ(item({"Find", "Find Words in Photos..."})->statusTip(), Unavailable::wordsInPhotos);
    // Text recognition installed, as the launch does: the item is offered.
    delegate.main().findCommands().readPhotoWords = [](const QString &) { return std::optional<QStringList>(); };
    emit MainMenu::menu(*delegate.menuBar(), QStringLiteral("Find"))->aboutToShow();
    EXPECT_TRUE(item({"Find", "Find Words in Photos..."})->isEnabled());
    EXPECT_EQ(item({"Find", "Find Words in Photos..."})->statusTip(), QString());
    delegate.main().findCommands().readPhotoWords = nullptr;

    // Offered to everyone: no hidden setting stands in front of it.
    AppDelegate previewing({QStringLiteral("/usr/bin/korvelo")});
    previewing.buildMenu();
    QAction *certificate = nullptr;
    for (QAction *action : MainMenu::menu(*previewing.menuBar(), QStringLiteral("Tools"))->actions())
        if (action->text() == QStringLiteral("Content Credentials Certificate..."))
            certificate = action;
    ASSERT_TRUE(certificate);
    EXPECT_TRUE(certificate->isEnabled());
    EXPECT_EQ(certificate->statusTip(), QString());
    EXPECT_NE(previewing.main().sheetOutput().signingCertificate, nullptr);
}

// The launcher's Space Saver action opens the drop window; other actions do nothing.
TEST_F(MenuCommands, TheLaunchersSpaceSaverActionOpensTheDropWindow)
{
    delegate.performAction(QStringLiteral("no-such-action"));
    EXPECT_EQ(SpaceSaverDropperPanel::shared(), nullptr);
    delegate.performAction(ApplicationBus::spaceSaverAction());
    ASSERT_NE(SpaceSaverDropperPanel::shared(), nullptr);
    EXPECT_TRUE(SpaceSaverDropperPanel::shared()->isVisible());
    EXPECT_FALSE(delegate.main().windowMessages().banner().shown);
}
