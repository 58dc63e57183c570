/*
 * Exercises NavigatorTree on top of a real NavigatorModel: opening and selecting folders,
 * following changes on disk and among the mounted drives, double-clicks, tag dots and sorting.
 * Navigator joins the model and the tree over one root, and DayFolder adds the folders most tests
 * work in. Opening, showing and sorting take effect at once and are compared directly; changes
 * noticed by a watch and tags read from disk come later, so those tests wait for them. Settings
 * are shared through Defaults, so a test that depends on a key sets or removes it first.
 */
#include "Korvelo/ContactSheet/Grid/FinderTags.h"
#include "Korvelo/Navigator/FolderRoots.h"
#include "Korvelo/Navigator/FolderSortMenu.h"
#include "Korvelo/Navigator/NavigatorModel.h"
#include "Korvelo/Navigator/NavigatorTree.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Drives/Volumes.h"
#include "tests/support/FakeMount.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TmpfsMount.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/time.h>
#include <sys/xattr.h>

namespace {

// A tree whose only root is a folder of the test's own.
struct Navigator {
    // Dropping the first entry of the roots found leaves just the folder passed in.
    explicit Navigator(const QString &root)
        : model(FolderRoots::findRoots({}, {"Disk", {root}, {}}).mid(1))
        , tree(&model)
    {
        tree.show();
    }
    // Declared before the tree, which holds its address, so it is built first and destroyed last.
    NavigatorModel model;
    NavigatorTree tree;

    // shownSubfolders gives nullopt when the folder is not open in the tree, and nullopt equals no
    // list, so waiting for an empty list is not satisfied by a closed folder.
    bool waitForShown(const QString &folder, const QStringList &names)
    {
        return QTest::qWaitFor([&] { return tree.shownSubfolders(folder) == names; }, 10000);
    }
};

// A root holding a day folder with one subfolder, "ceremony".
struct DayFolder {
    QTemporaryDir root;
    QString day = root.path() + "/day";
    // A member only so that the folders are made between the path and the navigator, which is
    // initialised after it.
    bool made = QDir().mkpath(day + "/ceremony");
    Navigator navigator{root.path()};
};

TEST(NavigatorTree, NamedForAssistiveTechnology)
{
    QTemporaryDir root;
    Navigator navigator(root.path());
    QAccessibleInterface *access = QAccessible::queryAccessibleInterface(&navigator.tree);
    ASSERT_TRUE(access);
    EXPECT_EQ(access->text(QAccessible::Name), "Navigator");
    EXPECT_EQ(access->role(), QAccessible::Tree);
}

TEST(NavigatorTree, OpensADriveFiveLevelsDownAndSelectsTheFolder)
{
    TmpfsMount drive(1 << 20);
    if (!drive.isMounted())
        GTEST_SKIP() << drive.reason().toStdString();
    const QString target = drive.path() + "/a/b/c/d/e";
    QDir().mkpath(target + "/f");
    Navigator navigator(drive.path());
    // The second pass opens a folder that is already open and selected, and must end in the same
    // state with one row selected.
    for (int pass = 0; pass < 2; ++pass) {
        // The path is given with a trailing slash, while the node found has none.
        ASSERT_TRUE(navigator.tree.openInNavigator(target + "/"));
        const QModelIndexList selected = navigator.tree.selectionModel()->selectedRows();
        ASSERT_EQ(selected.size(), 1);
        EXPECT_EQ(navigator.model.node(selected.first())->path(), target);
        EXPECT_EQ(navigator.tree.shownSubfolders(drive.path() + "/a/b"), QStringList({"c"}));
        EXPECT_EQ(navigator.tree.shownSubfolders(target), QStringList({"f"}));
    }
    EXPECT_FALSE(navigator.tree.openInNavigator("/nowhere/else"));
}

TEST(NavigatorTree, ExpandedFolderFollowsItsSubfolders)
{
    DayFolder folder;
    const QString &day = folder.day;
    Navigator &navigator = folder.navigator;
    ASSERT_TRUE(navigator.tree.openInNavigator(day));
    // The root, expanded on the way, and the day folder; ceremony is listed but not expanded, so
    // it is not among them.
    EXPECT_EQ(navigator.tree.watchedFolders().size(), 2);

    // Each change waits for its own result, so the three are seen one by one and not merged into a
    // final state.
    QDir().mkdir(day + "/party");
    EXPECT_TRUE(navigator.waitForShown(day, {"ceremony", "party"}));
    QDir().rename(day + "/ceremony", day + "/church");
    EXPECT_TRUE(navigator.waitForShown(day, {"church", "party"}));
    QDir().rmdir(day + "/party");
    EXPECT_TRUE(navigator.waitForShown(day, {"church"}));
}

TEST(NavigatorTree, CollapsingAParentStopsWatchingBoth)
{
    DayFolder folder;
    const QString &day = folder.day;
    Navigator &navigator = folder.navigator;
    navigator.tree.openInNavigator(day);
    // Only the root is collapsed, yet the day folder inside it must stop being watched and count
    // as not shown.
    navigator.tree.collapseForTest(folder.root.path());
    EXPECT_TRUE(navigator.tree.watchedFolders().isEmpty());
    EXPECT_EQ(navigator.tree.shownSubfolders(day), std::nullopt);
}

TEST(NavigatorTree, ReopenedFolderShowsSubfoldersMadeWhileClosed)
{
    DayFolder folder;
    const QString &day = folder.day;
    Navigator &navigator = folder.navigator;
    navigator.tree.openInNavigator(day);
    navigator.tree.collapseForTest(day);
    // The day folder is closed at this point, so it is the reopening that has to bring the new
    // subfolder in.
    QDir().mkdir(day + "/party");
    navigator.tree.openInNavigator(day);
    EXPECT_TRUE(navigator.waitForShown(day, {"ceremony", "party"}));
}

TEST(NavigatorTree, RootsFollowTheDrivesPluggedIn)
{
    Volumes volumes;
    volumes.setFakeMounts({fakeMount("/", "ext4"), fakeMount("/media/ana/CARD_A", "vfat")});
    NavigatorModel model(FolderRoots::findRoots({}, FolderRoots::current(volumes)));
    NavigatorTree tree(&model, &volumes);
    // Keeps the volumes under /media, so that the startup drive and other roots do not enter the
    // comparison.
    const auto rootPaths = [&] {
        QStringList paths;
        for (const auto &root : model.roots())
            if (root->isVolume() && root->path().startsWith("/media"))
                paths.append(root->path());
        return paths;
    };
    // Row 0 is another root, so the card is at row 1. The persistent index shows later that its
    // row was kept when a second card came in, and not rebuilt.
    const QPersistentModelIndex cardA(model.index(1, 0));
    ASSERT_EQ(model.node(cardA)->path(), "/media/ana/CARD_A");

    volumes.setFakeMounts({fakeMount("/", "ext4"), fakeMount("/media/ana/CARD_A", "vfat"),
                           fakeMount("/media/ana/CARD_B", "exfat")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return rootPaths().size() == 2; }, 10000));
    EXPECT_EQ(rootPaths(), QStringList({"/media/ana/CARD_A", "/media/ana/CARD_B"}));
    EXPECT_EQ(cardA.row(), 1);

    volumes.setFakeMounts({fakeMount("/", "ext4"), fakeMount("/media/ana/CARD_B", "exfat")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return rootPaths().size() == 1; }, 10000));
    EXPECT_EQ(rootPaths(), QStringList({"/media/ana/CARD_B"}));
    EXPECT_FALSE(cardA.isValid());
}

TEST(NavigatorTree, ShowFolderListsTheParentAfreshAndSelectsTheFolder)
{
    DayFolder folder;
    NavigatorTree &tree = folder.navigator.tree;
    tree.openInNavigator(folder.day);
    // Moves the selection away from the day folder, so the row selected at the end is the work of
    // showFolder.
    tree.highlightFolder(folder.root.path());
    // The day folder was listed before this one was made. The names are compared without waiting,
    // so showFolder has to list the parent again itself.
    QDir().mkdir(folder.day + "/untitled folder");
    tree.showFolder(folder.day + "/untitled folder");
    EXPECT_EQ(tree.shownSubfolders(folder.day), QStringList({"ceremony", "untitled folder"}));
    const QModelIndexList selected = tree.selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(folder.navigator.model.node(selected.first())->name(), "untitled folder");

    tree.highlightFolder(folder.day + "/ceremony/");
    EXPECT_EQ(tree.selectionModel()->selectedRows().first().data().toString(), "ceremony");
}

TEST(NavigatorTree, DoubleClickOpensFoldersOfPhotosAndTogglesFoldersOfFolders)
{
    DayFolder folder;
    // Without a stored value a double-click opens a new tab, as the first expected entry says.
    Defaults::standard().remove("doubleClickNewSheet");
    // The photo makes ceremony a folder to open. The day folder holds only subfolders, so it
    // toggles; party is empty and opens as well.
    Fixtures::writeJpeg(folder.day + "/ceremony", "IMG_0001.jpg");
    QDir().mkpath(folder.day + "/party");
    NavigatorTree &tree = folder.navigator.tree;
    NavigatorModel &model = folder.navigator.model;
    QList<std::pair<QStringList, bool>> opened;
    tree.onOpenWith = [&](const QStringList &folders, bool newTab, bool withSubfolders) {
        EXPECT_FALSE(withSubfolders);
        opened.append({folders, newTab});
    };
    tree.openInNavigator(folder.day);

    const QModelIndex day = model.indexOf(folder.day);
    // openInNavigator left the day folder expanded, so the first double-click closes it and the
    // second opens it again.
    tree.doubleClickedRow(day);
    EXPECT_FALSE(tree.isExpanded(day));
    tree.doubleClickedRow(day);
    EXPECT_TRUE(tree.isExpanded(day));
    EXPECT_TRUE(opened.isEmpty());

    const QModelIndex ceremony = model.indexOf(folder.day + "/ceremony");
    tree.doubleClickedRow(ceremony);
    Defaults::standard().setValue("doubleClickNewSheet", false);
    tree.doubleClickedRow(model.indexOf(folder.day + "/party"));
    // Selects ceremony and party as one range, then adds their parent. A double-click on one
    // selected row opens the whole selection, including the day folder that would toggle if
    // clicked alone.
    tree.selectionModel()->select(QItemSelection(ceremony, model.indexOf(folder.day + "/party")),
                                  QItemSelectionModel::ClearAndSelect);
    tree.selectionModel()->select(day, QItemSelectionModel::Select);
    tree.doubleClickedRow(ceremony);
    // The setting was turned off after the first opening, hence one true and two false. The last
    // entry is in tree order, with the day folder first although it was selected last.
    const QList<std::pair<QStringList, bool>> expected = {
        {{folder.day + "/ceremony"}, true},
        {{folder.day + "/party"}, false},
        {{folder.day, folder.day + "/ceremony", folder.day + "/party"}, false},
    };
    EXPECT_EQ(opened, expected);
}

TEST(NavigatorTree, TaggedFolderDrawsItsDotsOnceRead)
{
    DayFolder folder;
    const QString ceremony = folder.day + "/ceremony";
    Defaults::standard().remove("navigatorFinderTags");
    // The length 3 covers the letters of "Red" without a closing zero byte.
    ASSERT_EQ(setxattr(QFile::encodeName(ceremony).constData(), FinderTags::attribute, "Red", 3, 0), 0);
    NavigatorTree &tree = folder.navigator.tree;
    NavigatorModel &model = folder.navigator.model;
    tree.resize(300, 200);
    tree.openInNavigator(folder.day);
    const QModelIndex row = model.indexOf(ceremony);
    // Asks the model afresh on each call, because the first answer is empty until the tags have
    // been read.
    const auto colours = [&] { return row.data(NavigatorModel::tagColoursRole).value<QList<int>>(); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return !colours().isEmpty(); }, 10000));
    EXPECT_EQ(colours(), FinderTags::colourNumbers(ceremony));

    // Grabbed after the colours have arrived; an earlier picture would have no dots in it.
    const QImage image = tree.viewport()->grab().toImage();
    const QRect rect = tree.visualRect(row);
    const QColor red = FinderTags::color(colours().first());
    // The dots follow the name 5 pixels after its last ink, wherever the row ends.
    const auto columnHas = [&](int x, auto test) {
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            if (test(image.pixelColor(x, y)))
                return true;
        return false;
    };
    // The dot and its rim are reddish; the name's ink is a neutral dark grey.
    const auto isRed = [&](const QColor &pixel) { return pixel.red() - pixel.green() > 10; };
    const auto isInk = [](const QColor &pixel) {
        return qGray(pixel.rgb()) < 128 && std::abs(pixel.red() - pixel.green()) < 10;
    };
    // Walks right to the first reddish column, then back left to the last column with ink, which
    // gives the gap between name and dot. If nothing is red, firstRed stops at the row's right
    // edge and the assertion on it fails.
    int firstRed = rect.left();
    while (firstRed < rect.right() && !columnHas(firstRed, isRed))
        ++firstRed;
    int lastInk = firstRed;
    while (lastInk > rect.left() && !columnHas(lastInk, isInk))
        --lastInk;
    ASSERT_LT(firstRed, rect.right() - 100) << "a short name keeps its dots close";
    // Soft edge pixels can miss both colour tests, so a gap of 5 may measure up to 8.
    EXPECT_GE(firstRed - lastInk, 5);
    EXPECT_LE(firstRed - lastInk, 8);
    // Two columns further in, past the rim, the dot has its exact colour.
    EXPECT_TRUE(columnHas(firstRed + 2, [&](const QColor &pixel) { return pixel.rgb() == red.rgb(); }));

    // Too narrow for the whole name: the name gives way and the dots end 4 pixels inside.
    tree.resize(110, 200);
    const QImage narrow = tree.viewport()->grab().toImage();
    const QRect cut = tree.visualRect(row);
    // Looks for the exact dot colour along the middle line of the row, from the right edge
    // inwards. Finding none ends at the left edge, which the first check below rejects. The rim
    // lies outside the full colour, so 4 pixels may measure up to 6.
    int lastRed = cut.right();
    while (lastRed > cut.left() && narrow.pixelColor(lastRed, cut.center().y()).rgb() != red.rgb())
        --lastRed;
    EXPECT_GT(lastRed, cut.left());
    EXPECT_GE(cut.right() - lastRed, 4);
    EXPECT_LE(cut.right() - lastRed, 6);

    // With the setting off, forgetting the tags must not start another read: the role is asked
    // once more and the node still counts as not asked.
    Defaults::standard().setValue("navigatorFinderTags", false);
    model.forgetFinderTags();
    EXPECT_TRUE(colours().isEmpty());
    EXPECT_FALSE(model.node(row)->tagsAsked());
}

TEST(NavigatorTree, PickingASortTitlesTheButtonStoresItAndReordersTheFolders)
{
    DayFolder folder;
    QDir().mkpath(folder.day + "/party");
    // The party folder is the older: the epoch.
    const timeval epoch[2] = {};
    ASSERT_EQ(::utimes(QFile::encodeName(folder.day + "/party").constData(), epoch), 0);
    // A stored value that names no sort falls back to nameUp.
    Defaults::standard().setValue("navigatorSort", "sideways");
    EXPECT_EQ(NavigatorTree::storedSort(), FolderSort::nameUp);
    NavigatorTree &tree = folder.navigator.tree;
    tree.openInNavigator(folder.day);
    ASSERT_EQ(tree.shownSubfolders(folder.day), QStringList({"ceremony", "party"}));

    QPushButton button(FolderSorts::buttonTitle(FolderSort::nameUp));
    QMenu *menu = FolderSortMenu::make(&button, FolderSort::nameUp, [&](FolderSort sort) { tree.setSort(sort); });
    const QList<QAction *> items = menu->actions();
    ASSERT_EQ(items.size(), 4);
    EXPECT_TRUE(items[0]->isChecked());
    EXPECT_EQ(items[2]->text(), "Date Modified, Newest First");
    // Ceremony is the newer folder, so newest first gives the same order as by name; the pick of
    // items[3] further down is what shows the rows really move.
    items[2]->trigger();
    EXPECT_EQ(button.text(), QString::fromUtf8("▼ Date"));
    EXPECT_EQ(Defaults::standard().stringValue("navigatorSort"), "newest");
    EXPECT_EQ(NavigatorTree::storedSort(), FolderSort::newest);
    EXPECT_EQ(tree.shownSubfolders(folder.day), QStringList({"ceremony", "party"}));
    items[3]->trigger();
    EXPECT_EQ(tree.shownSubfolders(folder.day), QStringList({"party", "ceremony"}));
}

} // namespace
