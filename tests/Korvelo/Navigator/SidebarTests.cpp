/*
 * Drives a whole Sidebar through its menus, keys, mouse and drops, then checks what reaches its
 * callbacks, the disk and the stored settings. The Column tests work on a small folder tree in the
 * test home and answer prompts and alerts from code, so a folder action runs to its end within one
 * call. The frame and divider tests build a Sidebar of their own for each look or stored layout.
 * Defaults, Finish and the Beep listener are shared by the whole process, so their values have to
 * be set before a Sidebar is built and must not leak into later tests.
 */
#include "Korvelo/Common/Desktop/Beep.h"
#include "Korvelo/Common/Controls/Unavailable.h"
#include "Korvelo/ContactSheet/Grid/Finish.h"
#include "Korvelo/Navigator/FavoritesOutline.h"
#include "Korvelo/Navigator/FolderRoots.h"
#include "Korvelo/Navigator/NavigatorModel.h"
#include "Korvelo/Navigator/NavigatorTree.h"
#include "Korvelo/Navigator/Sidebar.h"
#include "Korvelo/Navigator/SidebarPane.h"
#include "Korvelo/Navigator/SidebarSplitView.h"
#include "Platform/Settings/Defaults.h"
#include "tests/support/TmpfsMount.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSplitter>
#include <QSplitterHandle>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Leaves separators out, so positions in the result count real items only and can differ from
// positions in menu->actions().
QStringList titles(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *item : menu->actions())
        if (!item->isSeparator())
            texts.append(item->text());
    return texts;
}

// Matches the whole text and does not look into submenus. It gives null when nothing matches, and
// many callers trigger the result directly, so a changed title crashes those tests instead of
// failing them.
QAction *item(const QMenu *menu, const QString &title)
{
    for (QAction *each : menu->actions())
        if (each->text() == title)
            return each;
    return nullptr;
}

// A navigator whose tree shows the test home's Desktop and Pictures, with dialogs
// answered by the test: each prompt takes the next typed answer, each alert is recorded
// and answered with its first button.
struct Column : testing::Test {
    QString home = QDir::homePath();
    QString desktop = home + "/Desktop";
    QString pictures = home + "/Pictures";
    std::unique_ptr<Sidebar> sidebar;
    QStringList typed;
    QList<Alert> alerts;
    int beeps = 0;
    // The folder's old path and its new one, or nullopt once it has gone to the Trash.
    QList<std::pair<QString, std::optional<QString>>> moved;

    void SetUp() override
    {
        // Deletes the entire home folder, so these tests must run with HOME pointing at a
        // throwaway directory. Starting empty also clears the Trash and the renamed folders an
        // earlier test left there.
        QDir(home).removeRecursively();
        for (const char *name : {"Desktop/Notes", "Pictures/Alba/ceremony", "Pictures/Bruno", "Pictures/Cora"})
            ASSERT_TRUE(QDir().mkpath(home + "/" + name));
        // Stored settings outlast a test. They are removed before the Sidebar is built, so that it
        // starts with no favourites and with the standard divider places.
        Defaults::standard().remove("favorites");
        Defaults::standard().remove("sidebarDividers");
        // mid(1) drops the first root found and leaves Desktop as the top row 0, which the test
        // for renaming and trashing relies on.
        sidebar = std::make_unique<Sidebar>(FolderRoots::findRoots({}, {"Disk", {}, {desktop, pictures}}).mid(1));
        sidebar->namePromptRunner = [this](const NamePrompt &) -> std::optional<QString> {
            // With no answer left the prompt counts as cancelled. This also keeps takeFirst from
            // being called on an empty list, which Qt does not allow.
            if (typed.isEmpty())
                return std::nullopt;
            return typed.takeFirst();
        };
        sidebar->alertRunner = [this](const Alert &alert) {
            alerts.append(alert);
            return 0;
        };
        Beep::setListener([this] { ++beeps; });
        sidebar->onFolderMoved = [this](const QString &folder, const std::optional<QString> &now) {
            moved.append({folder, now});
        };
        sidebar->resize(280, 736);
        sidebar->show();
    }

    NavigatorTree &tree() { return *sidebar->tree(); }
    // Opens the parent folder first, so that the folder has a row in the tree by the time indexOf
    // looks for it.
    QModelIndex row(const QString &folder)
    {
        tree().openInNavigator(QFileInfo(folder).path());
        return tree().navigatorModel()->indexOf(folder);
    }
    // The caller owns the menu that folderMenu builds, hence the unique_ptr. Actions taken from it
    // are gone once it is.
    std::unique_ptr<QMenu> menuAt(const QString &folder)
    {
        return std::unique_ptr<QMenu>(sidebar->folderMenu(sidebar->tree(), row(folder)));
    }
    // The listener holds a pointer to this fixture, so it must be taken away before the fixture is
    // destroyed; a later beep would otherwise write to a dead counter.
    void TearDown() override { Beep::setListener({}); }
};

TEST_F(Column, ThreeSelectedFoldersGetTheMenuOfATogetherAction)
{
    const QModelIndex notes = row(desktop + "/Notes");
    const QModelIndex alba = row(pictures + "/Alba"), bruno = row(pictures + "/Bruno"), cora = row(pictures + "/Cora");
    // The range from Alba to Cora takes in Bruno between them. ClearAndSelect drops whatever the
    // row() calls left selected, so exactly these three folders count when the menu is opened on
    // Bruno.
    tree().selectionModel()->select(QItemSelection(alba, cora), QItemSelectionModel::ClearAndSelect);
    std::unique_ptr<QMenu> menu(sidebar->folderMenu(&tree(), bruno));
    const QStringList shown = titles(menu.get());
    EXPECT_EQ(shown.mid(0, 5), QStringList({"Open folders and subfolders in new contact sheet (3 folders together)",
                                            "Open folders and subfolders replacing contact sheet (3 folders together)",
                                            "Open folders in new contact sheet (3 folders together)",
                                            "Open folders replacing current contact sheet (3 folders together)",
                                            "Add to current contact sheet"}));
    EXPECT_TRUE(shown.contains("Move 3 Folders to Trash…"));
    // These items make sense for a single folder only, so the menu for several leaves them out.
    for (const char *absent : {"New Folder…", "Rename Folder…", "People"})
        EXPECT_FALSE(shown.contains(absent)) << absent;

    QList<std::tuple<QStringList, bool, bool>> opened;
    sidebar->onOpenWith = [&](const QStringList &folders, bool newTab, bool deep) {
        opened.append({folders, newTab, deep});
    };
    // Item 0 opens a new sheet with subfolders, giving true, true. Item 3 replaces the current
    // sheet without them, giving false, false. Both pass all three folders, although the menu was
    // opened on one.
    item(menu.get(), shown[0])->trigger();
    item(menu.get(), shown[3])->trigger();
    const QStringList three = {pictures + "/Alba", pictures + "/Bruno", pictures + "/Cora"};
    EXPECT_EQ(opened, (QList<std::tuple<QStringList, bool, bool>>{{three, true, true}, {three, false, false}}));

    // A right-click outside the selection concerns that folder alone.
    std::unique_ptr<QMenu> alone(sidebar->folderMenu(&tree(), notes));
    EXPECT_EQ(titles(alone.get()).first(), "Open folders and subfolders in new contact sheet");
    EXPECT_TRUE(titles(alone.get()).contains("Open folder in new contact sheet"));
    EXPECT_TRUE(titles(alone.get()).contains("Move Folder to Trash…"));
}

TEST_F(Column, ARightClickOpensTheMenuOfTheRowUnderIt)
{
    QWidget *viewport = tree().viewport();
    // Item views receive context menu events on their viewport, in its coordinates. sendEvent
    // returns while the menu is still open, so the active popup is the menu just shown, or null if
    // the click opened none.
    const auto rightClick = [&](QPoint at) {
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
        QCoreApplication::sendEvent(viewport, &click);
        return qobject_cast<QMenu *>(QApplication::activePopupWidget());
    };
    QMenu *menu = rightClick(tree().visualRect(row(pictures + "/Cora")).center());
    ASSERT_TRUE(menu);
    EXPECT_TRUE(titles(menu).contains("Rename Folder…"));
    QList<std::tuple<QStringList, bool, bool>> opened;
    sidebar->onOpenWith = [&](const QStringList &folders, bool newTab, bool deep) {
        opened.append({folders, newTab, deep});
    };
    item(menu, "Open folder in new contact sheet")->trigger();
    EXPECT_EQ(opened, (QList<std::tuple<QStringList, bool, bool>>{{{pictures + "/Cora"}, true, false}}));
    // An open menu would still be the active popup at the next click, and the check for null below
    // would fail.
    menu->close();

    EXPECT_EQ(rightClick(QPoint(10, viewport->height() - 2)), nullptr) << "below the last row";
}

// Space Saver's items wait for Space Saver: greyed with the reason while nobody answers
// them, then each depth reaches it.
TEST_F(Column, SpaceSaverIsGreyedUntilItsWindowIsThere)
{
    const QString cora = pictures + "/Cora";
    std::unique_ptr<QMenu> menu = menuAt(cora);
    QAction *spaceSaver = item(menu.get(), "Space Saver");
    ASSERT_TRUE(spaceSaver);
    EXPECT_FALSE(spaceSaver->isEnabled());
    EXPECT_EQ(spaceSaver->statusTip(), Unavailable::spaceSaver);
    EXPECT_EQ(spaceSaver->toolTip(), Unavailable::spaceSaver);

    QStringList asked;
    sidebar->onSpaceSaver = [&](const QStringList &folders, bool deep) {
        asked.append(folders.join(",") + (deep ? " deep" : ""));
    };
    // Assigning the new menu deletes the first one along with its actions, so spaceSaver dangles
    // until it is looked up again.
    menu = menuAt(cora);
    spaceSaver = item(menu.get(), "Space Saver");
    ASSERT_TRUE(spaceSaver);
    EXPECT_TRUE(spaceSaver->isEnabled());
    // The submenu lists the folder alone first and the folder with its subfolders second; the
    // expected order below depends on that.
    for (QAction *depth : spaceSaver->menu()->actions())
        depth->trigger();
    EXPECT_EQ(asked, QStringList({cora, cora + " deep"}));
}

TEST_F(Column, OnlyFoldersInsideHomePlacesCanBeRenamedOrTrashed)
{
    // Desktop is one of the places themselves: folders may be made in it, but it can't be renamed
    // or trashed. Notes, one level further in, can be.
    const QModelIndex desktopRow = tree().navigatorModel()->index(0, 0);
    std::unique_ptr<QMenu> root(sidebar->folderMenu(&tree(), desktopRow));
    EXPECT_TRUE(titles(root.get()).contains("New Folder…"));
    EXPECT_FALSE(titles(root.get()).contains("Rename Folder…"));
    EXPECT_FALSE(titles(root.get()).contains("Move Folder to Trash…"));
    const auto inside = menuAt(desktop + "/Notes");
    EXPECT_TRUE(titles(inside.get()).contains("Rename Folder…"));
    EXPECT_TRUE(titles(inside.get()).contains("Move Folder to Trash…"));
    EXPECT_EQ(titles(inside.get()).last(), "Show in File Manager");
    EXPECT_EQ(titles(inside.get()).at(titles(inside.get()).size() - 2), "Add to Favorites");

    // An invalid index, as for a click below the last row, gives an empty menu rather than null.
    std::unique_ptr<QMenu> below(sidebar->folderMenu(&tree(), QModelIndex()));
    EXPECT_TRUE(below->isEmpty());
}

TEST_F(Column, PasteItemCountsTheCopiedFiles)
{
    const struct {
        int copied;
        const char *title;
    } rows[] = {{2, "Paste 2 Files Here"}, {1, "Paste 1 File Here"}, {0, nullptr}};
    for (const auto &row : rows) {
        // The count is asked for while the menu is being built, so it has to be in place before
        // menuAt. The loop's row hides the fixture's row() in this body, but menuAt still calls
        // the fixture's.
        sidebar->pasteCount = [&] { return row.copied; };
        const auto menu = menuAt(desktop + "/Notes");
        const QStringList pastes = titles(menu.get()).filter("Paste");
        // With nothing copied the item is left out altogether, not shown greyed.
        EXPECT_EQ(pastes, row.title ? QStringList{row.title} : QStringList()) << row.copied;
    }
}

TEST_F(Column, FavouritesMenuRemovesAFavouriteAndAddsASubfolderShownUnderIt)
{
    FavoritesOutline &favorites = *sidebar->favoritesList();
    std::unique_ptr<QMenu> fromTree = menuAt(pictures + "/Alba");
    item(fromTree.get(), "Add to Favorites")->trigger();
    ASSERT_EQ(favorites.favorites(), QStringList({pictures + "/Alba"}));

    const QModelIndex alba = favorites.navigatorModel()->index(0, 0);
    // Expanding the favourite gives it a child row for "ceremony", the only folder in Alba, which
    // the second menu is opened on.
    favorites.expand(alba);
    std::unique_ptr<QMenu> onFavorite(sidebar->folderMenu(&favorites, alba));
    EXPECT_TRUE(titles(onFavorite.get()).contains("Remove from Favorites"));
    std::unique_ptr<QMenu> onSubfolder(sidebar->folderMenu(&favorites, favorites.navigatorModel()->index(0, 0, alba)));
    EXPECT_TRUE(titles(onSubfolder.get()).contains("Add to Favorites"));
    // Comes last because removing the favourite takes away the rows that both menus were opened
    // on.
    item(onFavorite.get(), "Remove from Favorites")->trigger();
    EXPECT_TRUE(favorites.favorites().isEmpty());
}

TEST_F(Column, NewFolderTakesTheCleanedNameAndRefusesTakenOrHiddenOnes)
{
    // One answer for each of the four newFolder calls, in order. In the first the slash and the
    // colon each become a dash and the blank at the end is cut, which gives "a-b- c".
    typed = {"a/b: c ", "   ", ".git", "Notes"};
    sidebar->newFolder(desktop);
    EXPECT_TRUE(QFileInfo(desktop + "/a-b- c").isDir());
    // The new folder ends up as the one selected row, so the user can see where it went.
    const QModelIndexList selected = tree().selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.first().data().toString(), "a-b- c");

    sidebar->newFolder(desktop);
    sidebar->newFolder(desktop);
    // A name that is blank once trimmed and a name starting with a dot are both turned down with a
    // beep and no alert. A name already taken gets an alert that explains it.
    EXPECT_EQ(beeps, 2);
    sidebar->newFolder(desktop);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first().message, "Desktop already has a folder called Notes.");
    // Hidden entries are listed too, otherwise a ".git" folder made by mistake would go unnoticed.
    EXPECT_EQ(QDir(desktop).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList({"a-b- c", "Notes"}));
}

TEST_F(Column, RenameChangesLetterCaseButNeverTakesASiblingsName)
{
    // The first answer differs from the folder's own name only in case and is allowed. The second
    // belongs to a sibling and is refused, and the third is free.
    typed = {"ALBA", "Bruno", "Alba Day 1"};
    const QString alba = pictures + "/Alba";
    sidebar->renameFolder(alba);
    // Looking for the subfolder shows that the contents moved along, not just that a folder of
    // that name exists.
    EXPECT_TRUE(QFileInfo(pictures + "/ALBA/ceremony").isDir());
    EXPECT_EQ(tree().shownSubfolders(pictures), QStringList({"ALBA", "Bruno", "Cora"}));

    sidebar->renameFolder(pictures + "/ALBA");
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts.first().message.contains(" already has a folder called "));
    EXPECT_TRUE(QFileInfo(pictures + "/ALBA/ceremony").isDir());

    sidebar->renameFolder(pictures + "/ALBA");
    EXPECT_TRUE(QFileInfo(pictures + "/Alba Day 1/ceremony").isDir());
    using Move = std::pair<QString, std::optional<QString>>;
    // The refused rename is not reported. The second move starts from the name the first one gave,
    // so a listener can follow the folder through both.
    EXPECT_EQ(moved, (QList<Move>{{alba, pictures + "/ALBA"}, {pictures + "/ALBA", pictures + "/Alba Day 1"}}));
}

TEST_F(Column, TrashingAsksWithTheCountAndTellsTheSheet)
{
    const QString notes = desktop + "/Notes";
    sidebar->alertRunner = [this](const Alert &alert) {
        alerts.append(alert);
        return 1; // "Cancel"
    };
    sidebar->trashFolders({notes});
    ASSERT_EQ(alerts.size(), 1);
    // The question describes what would be lost, and Notes has nothing in it.
    EXPECT_EQ(alerts[0].informative, "It's empty. You can put it back from the Trash in File Manager.");
    EXPECT_TRUE(QFileInfo(notes).isDir());

    sidebar->alertRunner = [this](const Alert &alert) {
        alerts.append(alert);
        return 0;
    };
    // Opens the very folder that is about to go, so the tree has to cope with losing the folder it
    // stands in.
    tree().openInNavigator(notes);
    sidebar->trashFolders({notes});
    EXPECT_FALSE(QFileInfo::exists(notes));
    // The desktop Trash keeps a folder under files and a matching .trashinfo under info, which is
    // what lets a file manager put it back.
    const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash";
    EXPECT_TRUE(QFileInfo(trash + "/files/Notes").isDir());
    EXPECT_TRUE(QFileInfo(trash + "/info/Notes.trashinfo").isFile());
    // One entry for two calls: the cancelled one moved nothing and reported nothing.
    EXPECT_EQ(moved, (QList<std::pair<QString, std::optional<QString>>>{{notes, std::nullopt}}));
    EXPECT_EQ(tree().shownSubfolders(desktop), QStringList());
    EXPECT_EQ(alerts.size(), 2) << "no failure to report";
}

TEST_F(Column, AFolderThatCantGoToTheTrashStaysAndIsNamed)
{
    TmpfsMount drive(1 << 20);
    // Mounting needs rights that not every machine gives, so the test is skipped with the reason
    // instead of failing.
    if (!drive.isMounted())
        GTEST_SKIP() << drive.reason().toStdString();
    ASSERT_TRUE(QDir().mkpath(drive.filePath("Shoot")));
    ASSERT_TRUE(QDir().mkpath(desktop + "/Old"));
    // Must come after Shoot has been made, since nothing can be created on the drive once it is
    // read-only. From here on Shoot can't be moved away, while Old on the Desktop still can.
    ASSERT_TRUE(drive.remountReadOnly()) << drive.reason().toStdString();
    sidebar->trashFolders({drive.filePath("Shoot"), desktop + "/Old"});
    // The first alert is the question for both folders, the second the report of the one that
    // failed.
    ASSERT_EQ(alerts.size(), 2);
    EXPECT_EQ(alerts[1].message, "Couldn't move to the Trash");
    EXPECT_TRUE(alerts[1].informative.startsWith("Shoot: ")) << alerts[1].informative.toStdString();
    EXPECT_TRUE(QFileInfo(drive.filePath("Shoot")).isDir());
    EXPECT_FALSE(QFileInfo::exists(desktop + "/Old")) << "the others are still tried";
    // A folder that stayed where it was is not reported as moved.
    EXPECT_EQ(moved, (QList<std::pair<QString, std::optional<QString>>>{{desktop + "/Old", std::nullopt}}));
}

TEST_F(Column, PhotosDropOntoAFolderRowButNotBetweenRows)
{
    QList<QString> asked, dropped;
    sidebar->validatePhotoDrop = [&](const QMimeData *, const QString &folder, Qt::DropActions) {
        asked.append(folder);
        return Qt::MoveAction;
    };
    sidebar->dropPhotos = [&](const QMimeData *, const QString &folder, Qt::DropActions) {
        dropped.append(folder);
        return true;
    };
    const QModelIndex bruno = row(pictures + "/Bruno");
    const QRect rect = tree().visualRect(bruno);
    QMimeData drag;
    drag.setUrls({QUrl::fromLocalFile(home + "/IMG_0001.jpg")});
    QWidget *viewport = tree().viewport();
    // Sends the enter, move and drop events of one drag in the order Qt delivers them, and gives
    // back whether the move and the drop were accepted.
    const auto dropAt = [&](QPoint at) {
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &drag, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &enter);
        QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &drag, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &move);
        QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &drag, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &drop);
        return std::make_pair(move.isAccepted(), drop.isAccepted());
    };
    EXPECT_EQ(dropAt(rect.center()), std::make_pair(true, true));
    // The top edge of a row counts as the gap above it, where an item view would insert between
    // rows. Photos can only go into a folder, so both events are refused.
    EXPECT_EQ(dropAt(QPoint(rect.center().x(), rect.top())), std::make_pair(false, false));
    // Three events over the middle of Bruno asked only once, and the drop on the gap asked
    // nothing.
    EXPECT_EQ(asked, QStringList({pictures + "/Bruno"}));
    EXPECT_EQ(dropped, QStringList({pictures + "/Bruno"}));
}

TEST_F(Column, SearchSendsTheWordWithoutTheBlanksAroundIt)
{
    QStringList searched;
    sidebar->onSearch = [&](const QString &text) { searched.append(text); };
    // Tabs and spaces around the text are cut and the blank between the words stays. The second
    // text is empty after that, so Return sends no search for it.
    for (const char *text : {"  \tAlba ceremony  ", "   "}) {
        sidebar->searchField()->setText(text);
        QTest::keyClick(sidebar->searchField(), Qt::Key_Return);
    }
    EXPECT_EQ(searched, QStringList({"Alba ceremony"}));
    EXPECT_EQ(sidebar->searchField()->placeholderText(), "Search this computer");
}

TEST_F(Column, ClearDoneDismissesTheFinishedRowsThatCarryAKey)
{
    // Of the four rows, Copy is still working and Backup has no key to be dismissed by, so only
    // "export" and "thumbs|1" are expected. The rows set as tasks come before the background ones.
    sidebar->setTasks({{"Export", 1, false, {}, "export", TaskRow::State::Done},
                       {"Copy", 0.5, true, {}, "copy", TaskRow::State::Working}});
    sidebar->setBackground({{"Backup", 1, false, {}, std::nullopt, TaskRow::State::Done},
                            {"Thumbs", 1, false, {}, "thumbs|1", TaskRow::State::Done}});
    QStringList dismissed;
    bool cleared = false;
    sidebar->onDismissTask = [&](const QString &key) { dismissed.append(key); };
    sidebar->onClearDone = [&] { cleared = true; };
    sidebar->pane("Tasks")->extraButton()->click();
    EXPECT_EQ(dismissed, QStringList({"export", "thumbs|1"}));
    // Clear Done also calls onClearDone, apart from the calls made for each key.
    EXPECT_TRUE(cleared);
    EXPECT_EQ(sidebar->pane("Tasks")->button()->text(), "Log");
}

TEST(SidebarFrame, SwitchingTheNewLookOffLeavesAnEnteredProject)
{
    Finish::set(true);
    Sidebar sidebar({});
    int left = 0;
    sidebar.onLeaveProject = [&] { ++left; };
    sidebar.enterProject(Project());
    Finish::set(false);
    // The callback need not have run when Finish::set returns, so the event loop runs until it
    // has, for up to ten seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return left == 1; }, 10000));
    // The look is shared by all tests. The check above is an EXPECT, so this line is reached even
    // when it fails.
    Finish::set(true);
}

TEST(SidebarFrame, DrawsTheDarkColumnWithItsPaneHeaders)
{
    Finish::set(false);
    Sidebar sidebar({});
    sidebar.resize(280, 736);
    sidebar.show();
    // Lets pending layout and paint events run before the picture is taken.
    QTest::qWait(0);
    const QImage image = sidebar.grab().toImage();
    EXPECT_EQ(image.pixelColor(2, 2), QColor(76, 76, 76)) << "the column around the search field";
    // mapTo turns a point in the pane into one in the grabbed picture of the whole sidebar: 10
    // pixels down lies in the header, 60 in the list. This holds at a scale factor of 1, where
    // widget and image pixels are the same.
    const QPoint header = sidebar.pane("Favorites")->mapTo(&sidebar, QPoint(120, 10));
    EXPECT_EQ(image.pixelColor(header), QColor(88, 88, 88));
    const QPoint list = sidebar.pane("Navigator")->mapTo(&sidebar, QPoint(120, 60));
    EXPECT_EQ(image.pixelColor(list), QColor(76, 76, 76)) << "the folder tree lets the column show through";
    Finish::set(true);
}

TEST(SidebarFrame, PanesStandInTheirOrderWithTheirButtons)
{
    // The stored order has to be there before the Sidebar is built. Navigator then starts with
    // newest first, while Favorites has nothing stored and falls back to ascending names.
    Defaults::standard().setValue("navigatorSort", "newest");
    Defaults::standard().remove("favoritesSort");
    Sidebar sidebar({});
    QStringList order, buttons;
    for (const SidebarPane *pane : sidebar.panesInOrder()) {
        order.append(pane->title());
        buttons.append(pane->button()->text());
    }
    EXPECT_EQ(order, QStringList({"Projects", "Favorites", "Navigator", "Tasks"}));
    EXPECT_EQ(buttons, QStringList({"+ New", QString::fromUtf8("▲ Name"), QString::fromUtf8("▼ Date"), "Log"}));
    EXPECT_EQ(sidebar.pane("Tasks")->extraButton()->text(), "Clear Done");
    // Entering a project swaps Navigator and Favorites; Projects stays at the top and Tasks at the
    // bottom.
    sidebar.enterProject(Project());
    order.clear();
    for (const SidebarPane *pane : sidebar.panesInOrder())
        order.append(pane->title());
    EXPECT_EQ(order, QStringList({"Projects", "Navigator", "Favorites", "Tasks"}));
    // Left behind, this value would make later sidebars start sorted by date, against the name
    // order other tests expect.
    Defaults::standard().remove("navigatorSort");
}

// The dividers' places, as distances from the top of the 700-pixel split.
struct Dividers : testing::Test {
    void TearDown() override
    {
        Defaults::standard().remove("sidebarDividers");
        Finish::set(true);
    }
    // QRect::bottom() is the last row inside the rectangle, hence the + 1: a pane 228 pixels high
    // at the top has bottom 227 and its divider at 228. Four panes have three dividers, so the
    // last pane is not asked.
    static QList<int> placed(Sidebar &sidebar)
    {
        QList<int> bottoms;
        const QList<SidebarPane *> panes = sidebar.panesInOrder();
        for (int pane = 0; pane < 3; ++pane)
            bottoms.append(panes[pane]->geometry().bottom() + 1);
        return bottoms;
    }
    static void showTall(Sidebar &sidebar)
    {
        sidebar.resize(280, 736);
        sidebar.show();
        // The places expected by the tests hold for this height only. A failed ASSERT leaves just
        // this helper, and the calling test goes on.
        ASSERT_EQ(sidebar.split()->height(), 700);
        QTest::qWait(0); // the first placement waits for the split to settle
    }
};

TEST_F(Dividers, StandardOrStoredPlaces)
{
    // The first two stored numbers are distances from the top and the third is one from the
    // bottom: 100, 300, 200 in 700 pixels gives 100, 300 and 700 - 200 = 500. Numbers that leave
    // no room are pushed to 50 pixels a pane plus a one-pixel divider: 50, 101, 152. A list of the
    // wrong length or with a text in it is ignored as a whole, and an entered project has its own
    // places whatever is stored.
    const struct {
        const char *name;
        QVariant stored;
        bool newLook;
        bool projectEntered;
        QList<int> places;
    } rows[] = {
        {"new-look", {}, true, false, {228, 338, 530}},
        {"flat-look", {}, false, false, {150, 260, 530}},
        {"stored-too-small", QVariantList{10, 20, 1000}, true, false, {50, 101, 152}},
        {"stored", QVariantList{100.0, 300.0, 200.0}, true, false, {100, 300, 500}},
        {"two-numbers", QVariantList{100, 300}, true, false, {228, 338, 530}},
        {"four-numbers", QVariantList{100, 200, 300, 400}, true, false, {228, 338, 530}},
        {"text", QVariantList{100, "300", 200}, true, false, {228, 338, 530}},
        {"project-entered", QVariantList{100, 300, 200}, true, true, {144, 450, 530}},
    };
    for (const auto &row : rows) {
        Finish::set(row.newLook);
        // An invalid QVariant stands for nothing stored. The entry is then removed, because the
        // row before may have left one.
        if (row.stored.isValid())
            Defaults::standard().setValue("sidebarDividers", row.stored);
        else
            Defaults::standard().remove("sidebarDividers");
        Sidebar sidebar({});
        if (row.projectEntered)
            sidebar.enterProject(Project());
        showTall(sidebar);
        EXPECT_EQ(placed(sidebar), row.places) << row.name;
    }
}

TEST_F(Dividers, OnlyTheUsersDragIsRemembered)
{
    Defaults::standard().remove("sidebarDividers");
    Sidebar sidebar({});
    showTall(sidebar);
    // Placing the dividers from code must not store anything, or the standard places would be
    // frozen as if the user had chosen them.
    sidebar.placeDividers();
    EXPECT_FALSE(Defaults::standard().value("sidebarDividers").isValid());

    // A QSplitter's handle 0 is always hidden, so handle 1 is the divider below the first pane.
    QSplitterHandle *handle = sidebar.split()->handle(1);
    const QPoint grip = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, grip);
    // Built by hand so that it carries the left button as held down; a splitter handle ignores
    // moves without it. The target lies 28 pixels above the grip.
    QMouseEvent drag(QEvent::MouseMove, QPointF(grip + QPoint(0, -28)), handle->mapToGlobal(QPointF(grip + QPoint(0, -28))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &drag);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(0, -28));
    const QList<int> dragged = placed(sidebar);
    EXPECT_LT(dragged[0], 228);
    // One drag stores all three places. The second divider stayed at 338, and the third, at 530,
    // is stored from the bottom as 700 - 530 = 170.
    EXPECT_EQ(Defaults::standard().value("sidebarDividers"),
              QVariant(QVariantList{double(dragged[0]), 338.0, 170.0}));
}

TEST(SidebarSplit, TheNavigatorKeepsItsWidthWithinItsLimits)
{
    auto *navigator = new QWidget, *sheet = new QWidget;
    SidebarSplitView split(navigator, sheet);
    split.resize(1400, 800);
    split.show();
    // The two sizes add up to the width less one pixel for the handle: 280 + 1119 = 1399. The
    // later pairs follow the same sum.
    split.setSizes({280, 1119});
    EXPECT_EQ(navigator->width(), 280);
    split.resize(1600, 800);
    EXPECT_EQ(navigator->width(), 280) << "the sheet takes the change";
    split.setSizes({1000, 599});
    // The upper limit depends on the width of the split: asking for 1000 gives 520 at 1600 pixels
    // but 480 at 1180. The lower limit checked at the end is 180.
    EXPECT_EQ(navigator->width(), 520);
    split.resize(1180, 800);
    split.setSizes({1000, 179});
    EXPECT_EQ(navigator->width(), 480);
    split.setSizes({10, 1169});
    EXPECT_EQ(navigator->width(), 180);
}

} // namespace
