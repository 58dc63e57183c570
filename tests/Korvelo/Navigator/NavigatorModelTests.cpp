/*
 * Checks how NavigatorModel lists folders lazily, sorts them and lists them again, using a small
 * tree on disk. Asking for a row count is what lists a folder, so the order of the calls matters:
 * a test that needs rows calls shown() first. Persistent indexes tell whether a row was kept and
 * moved or was dropped.
 */
#include "Korvelo/Navigator/NavigatorModel.h"

#include <QDir>
#include <QPersistentModelIndex>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The members initialise in order, root before the path and model that use it. The folders are
// made in the constructor's body, after the model; that works because the model does not list them
// until asked.
struct Tree {
    QTemporaryDir root;
    QString path = root.filePath("jobs");
    NavigatorModel model;
    Tree()
        : model({std::make_shared<SidebarNode>(root.filePath("jobs"), true)})
    {
        for (const char *name : {"Alba", "Bruno/ceremony", "Cora"})
            QDir().mkpath(path + "/" + name);
    }
    QModelIndex jobs() const { return model.index(0, 0); }
    // Lists the folder as a side effect, through rowCount, if that has not happened yet.
    QStringList shown(const QModelIndex &parent)
    {
        QStringList names;
        for (int row = 0; row < model.rowCount(parent); ++row)
            names.append(model.data(model.index(row, 0, parent)).toString());
        return names;
    }
};

TEST(NavigatorModel, UnlistedFolderClaimsChildrenWithoutBeingListed)
{
    Tree tree;
    EXPECT_TRUE(tree.model.hasChildren(tree.jobs()));
    EXPECT_FALSE(tree.model.node(tree.jobs())->isLoaded());
    EXPECT_EQ(tree.shown(tree.jobs()), QStringList({"Alba", "Bruno", "Cora"}));
    const QModelIndex alba = tree.model.index(0, 0, tree.jobs());
    // Alba is empty, but until it is listed it claims to have children; the row count of 0 then
    // settles it.
    EXPECT_TRUE(tree.model.hasChildren(alba));
    EXPECT_EQ(tree.model.rowCount(alba), 0);
    EXPECT_FALSE(tree.model.hasChildren(alba));
    EXPECT_EQ(tree.model.indexOf(tree.path + "/Cora/"), tree.model.index(2, 0, tree.jobs()));
}

TEST(NavigatorModel, SortChangeMovesRowsWithTheirFolders)
{
    Tree tree;
    tree.shown(tree.jobs());
    const QPersistentModelIndex alba(tree.model.index(0, 0, tree.jobs()));
    tree.model.setSort(FolderSort::nameDown);
    EXPECT_EQ(tree.shown(tree.jobs()), QStringList({"Cora", "Bruno", "Alba"}));
    EXPECT_EQ(alba.row(), 2);
    EXPECT_EQ(tree.model.data(alba).toString(), "Alba");
}

TEST(NavigatorModel, RelistingKeepsStayingRowsAndDropsGoneOnes)
{
    Tree tree;
    tree.shown(tree.jobs());
    const QModelIndex bruno = tree.model.index(1, 0, tree.jobs());
    tree.shown(bruno);
    const QPersistentModelIndex ceremony(tree.model.index(0, 0, bruno));
    const QPersistentModelIndex cora(tree.model.index(2, 0, tree.jobs()));
    // The new name sorts into the same place, yet it counts as another folder: the old row goes,
    // and ceremony below it goes too.
    QDir().rename(tree.path + "/Bruno", tree.path + "/Bruno and Eva");
    QDir().mkdir(tree.path + "/Ava");

    bool changed = false, done = false;
    tree.model.relist(tree.jobs(), [&](bool rows) { changed = rows, done = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 10000));
    EXPECT_TRUE(changed);
    EXPECT_EQ(tree.shown(tree.jobs()), QStringList({"Alba", "Ava", "Bruno and Eva", "Cora"}));
    EXPECT_FALSE(ceremony.isValid());
    // Ava comes in at row 1, which pushes Cora from 2 to 3 while its index stays valid.
    EXPECT_EQ(cora.row(), 3);

    // Nothing changed on disk since the last listing, so the callback must still run but report no
    // change.
    done = false;
    tree.model.relist(tree.jobs(), [&](bool rows) { changed = rows, done = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 10000));
    EXPECT_FALSE(changed);
}

} // namespace
