/*
 * Runs SidebarNode over real folders in temporary directories to pin down which entries become
 * child nodes, how names and modification times order them, and which nodes survive a new listing.
 * The node tests make folders on disk, ask a node for its children and compare the names through
 * namesOf. The last test needs no disk and checks the texts of the sort orders.
 */
#include "Korvelo/Navigator/SidebarNode.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QStringList namesOf(const QList<SidebarNode::Ptr> &nodes)
{
    QStringList names;
    for (const auto &node : nodes)
        names.append(node->name());
    return names;
}

// Whole seconds let two folders have exactly equal times, which folders made one after another
// would seldom have.
void setModified(const QString &path, qint64 secondsSinceEpoch)
{
    const timespec times[2] = {{secondsSinceEpoch, 0}, {secondsSinceEpoch, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// A shoot folder holding subfolders Day 10, Day 2 and day 3, with things that are no
// folders of its own beside them.
struct Shoot {
    QTemporaryDir root;
    // Initialised from root, so it has to stay declared after it.
    QString path = root.filePath("shoot");
    Shoot()
    {
        QDir dir;
        for (const char *name : {"Day 10", "Day 2", "day 3", ".hidden"})
            dir.mkpath(path + "/" + name);
        QFile file(path + "/IMG_0001.jpg");
        file.open(QIODevice::WriteOnly);
        QFile::link(path + "/Day 2", path + "/link to Day 2");
        ::mkdir(QByteArray(QFile::encodeName(path) + "/bad \xff name").constData(), 0755);
    }
};

TEST(SidebarNode, ListsRealVisibleFoldersInEachNameOrder)
{
    Shoot shoot;
    SidebarNode node(shoot.path, false);
    // Numbers inside names compare by value and letter case is ignored: 2, 3, 10. A plain
    // character comparison would put "Day 10" first and "day 3" last.
    EXPECT_EQ(namesOf(node.children(FolderSort::nameUp)), QStringList({"Day 2", "day 3", "Day 10"}));
    EXPECT_EQ(namesOf(node.children(FolderSort::nameDown)), QStringList({"Day 10", "day 3", "Day 2"}));
    EXPECT_EQ(node.children(FolderSort::nameUp).first()->parent(), &node);
}

TEST(SidebarNode, DateSortsBreakTiesByName)
{
    Shoot shoot;
    // Day 10 and day 3 tie at 2000. Their order by name stays ascending in both date sorts, so day
    // 3 comes before Day 10 either way.
    setModified(shoot.path + "/Day 10", 2000);
    setModified(shoot.path + "/Day 2", 1000);
    setModified(shoot.path + "/day 3", 2000);
    SidebarNode node(shoot.path, false);
    struct Case {
        FolderSort sort;
        QStringList names;
    };
    const Case cases[] = {
        {FolderSort::newest, {"day 3", "Day 10", "Day 2"}},
        {FolderSort::oldest, {"Day 2", "day 3", "Day 10"}},
    };
    for (const Case &row : cases)
        EXPECT_EQ(namesOf(node.children(row.sort)), row.names) << FolderSorts::toString(row.sort).toStdString();
}

TEST(SidebarNode, UnreadableFolderShowsNothingAndTriesAgain)
{
    QTemporaryDir root;
    const QString path = root.filePath("not yet");
    SidebarNode node(path, false);
    // A failed reading is not kept as an empty list: the node stays unloaded, so the same call
    // finds "ceremony" once the folder exists.
    EXPECT_TRUE(node.children(FolderSort::nameUp).isEmpty());
    EXPECT_FALSE(node.isLoaded());
    EXPECT_FALSE(SidebarNode::listing(path).has_value());
    QDir().mkpath(path + "/ceremony");
    EXPECT_EQ(namesOf(node.children(FolderSort::nameUp)), QStringList({"ceremony"}));
}

TEST(SidebarNode, ApplyKeepsTheNodesOfFoldersThatStay)
{
    Shoot shoot;
    SidebarNode node(shoot.path, false);
    EXPECT_FALSE(node.apply({}));
    const auto before = node.children(FolderSort::nameUp);
    EXPECT_FALSE(node.apply(*SidebarNode::listing(shoot.path)));

    QDir().rmdir(shoot.path + "/day 3");
    QDir().mkdir(shoot.path + "/Day 4");
    EXPECT_TRUE(node.apply(*SidebarNode::listing(shoot.path)));
    const auto after = node.children(FolderSort::nameUp);
    EXPECT_EQ(namesOf(after), QStringList({"Day 2", "Day 4", "Day 10"}));
    // These compare pointers, not names: Day 4 takes the place of day 3 at index 1, while the
    // nodes on either side are the same objects as before.
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[2], before[2]);
}

TEST(FolderSorts, TextsRoundTripAndUnknownIsNameUp)
{
    for (FolderSort sort : FolderSorts::all())
        EXPECT_EQ(FolderSorts::fromString(FolderSorts::toString(sort)), sort);
    EXPECT_EQ(FolderSorts::fromString("sideways"), FolderSort::nameUp);
    EXPECT_EQ(FolderSorts::buttonTitle(FolderSort::newest), QString::fromUtf8("▼ Date"));
}

} // namespace
