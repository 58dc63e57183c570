/*
 * Checks the folder preview built from a destination root, the planned copies, the folders left
 * out and a limit on existing folders shown. Each test makes real folders in a temporary
 * directory, builds the tree and compares its rows, since the result merges what is on disk with
 * what the copies would create. The limit is 4 throughout: it caps the existing folders listed
 * ahead of the first planned one, and the rest are summed up in a single row at the top. The last
 * test checks the left-out rule by itself, on paths alone.
 */
#include "Korvelo/IngestModel/Folders/FolderTree.h"

#include "tests/support/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using State = FolderTree::Row::State;

// What a reader of the preview sees of a row.
struct Shown
{
    QString path;
    QString name;
    int depth;
    State state;
    // Photos in the folder and everything below it; sidecars are not counted.
    int photos;
    bool last;
    // One entry for each level above the row, true where a line must run on to a later sibling:
    // "Golf/Day 1" has {true} because Hotel still follows Golf.
    QList<bool> guides;
};

class FolderTreeTest : public testing::Test
{
protected:
    // Not created here: until folders() runs, the root is missing, and a build must cope with
    // that.
    QString root() const { return m_dir.path() + "/Dest"; }

    void folders(const QStringList &names) const
    {
        for (const QString &name : names)
            ASSERT_TRUE(QDir().mkpath(root() + "/" + name));
    }

    static void expectRows(const FolderTree &tree, const QList<Shown> &expected)
    {
        // Stops at a wrong row count, because the loop below indexes both lists by the expected
        // size.
        ASSERT_EQ(tree.rows.size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i) {
            const FolderTree::Row &row = tree.rows[i];
            const Shown &want = expected[i];
            SCOPED_TRACE(want.path.toStdString());
            EXPECT_EQ(row.path, want.path);
            EXPECT_EQ(row.name, want.name);
            EXPECT_EQ(row.depth, want.depth);
            EXPECT_EQ(row.state, want.state);
            EXPECT_EQ(row.photos, want.photos);
            EXPECT_EQ(row.lastSibling, want.last);
            EXPECT_EQ(row.guides, want.guides);
        }
    }

    QTemporaryDir m_dir;
};

TEST_F(FolderTreeTest, theWorkedExampleRowForRow)
{
    folders({"Alpha", "Bravo", "Charlie", "Delta", "Echo", "Foxtrot", "Golf", ".cache"});
    // Six visible folders sort before Golf, the first planned one. The nearest four, Charlie to
    // Foxtrot, are listed, and Alpha and Bravo become "2 more"; .cache is not counted, or it would
    // say 3. A1.XMP is a sidecar, so Golf has 2 photos.
    const FolderTree tree = FolderTree::build(
        root(), {"Golf/Day 1/A1.CR3", "Golf/Day 1/A1.XMP", "Golf/Day 1/A2.CR3", "Hotel/B1.JPG"}, {}, 4);
    EXPECT_EQ(tree.rootName, "Dest");
    expectRows(tree, {
                         {"/…", "2 more", 0, State::more, 0, false, {}},
                         {"Charlie", "Charlie", 0, State::existing, 0, false, {}},
                         {"Delta", "Delta", 0, State::existing, 0, false, {}},
                         {"Echo", "Echo", 0, State::existing, 0, false, {}},
                         {"Foxtrot", "Foxtrot", 0, State::existing, 0, false, {}},
                         {"Golf", "Golf", 0, State::addingTo, 2, false, {}},
                         {"Golf/Day 1", "Day 1", 1, State::created, 2, true, {true}},
                         {"Hotel", "Hotel", 0, State::created, 1, true, {}},
                     });
    EXPECT_EQ(tree.rows[0].hidden, 2);
}

TEST_F(FolderTreeTest, noCopiesNameTheRootAndReadNothing)
{
    // The root does not exist: a build that read it would still show nothing, so the
    // test is that a missing root costs nothing and gives no rows.
    const FolderTree tree = FolderTree::build(root(), {}, {}, 4);
    // The name comes from the path's text, so it is there even without a folder on disk.
    EXPECT_EQ(tree.rootName, "Dest");
    EXPECT_TRUE(tree.rows.isEmpty());
}

TEST_F(FolderTreeTest, sidecarsAndFilesInTheRootAddNoFolder)
{
    folders({"A", "B", "C", "D", "E", "F"});
    // Sidecar endings are matched in any letter case, so X, Y and Z get no row, and loose.jpg has
    // no folder to show. With nothing planned, the last four existing folders are listed and A and
    // B are counted.
    const FolderTree tree = FolderTree::build(root(), {"X/a.xmp", "Y/b.WAV", "Z/c.Thm", "loose.jpg"}, {}, 4);
    expectRows(tree, {
                         {"/…", "2 more", 0, State::more, 0, false, {}},
                         {"C", "C", 0, State::existing, 0, false, {}},
                         {"D", "D", 0, State::existing, 0, false, {}},
                         {"E", "E", 0, State::existing, 0, false, {}},
                         {"F", "F", 0, State::existing, 0, true, {}},
                     });
}

TEST_F(FolderTreeTest, existingFoldersAfterThePlannedOneAreOnlyCounted)
{
    folders({"A", "B", "C", "M", "Z"});
    // A, B and C fit within the limit of 4. M and Z sort after K, so they are the "2 more", and
    // that row still stands at the top.
    const FolderTree tree = FolderTree::build(root(), {"K/1.jpg", "P/2.jpg"}, {}, 4);
    expectRows(tree, {
                         {"/…", "2 more", 0, State::more, 0, false, {}},
                         {"A", "A", 0, State::existing, 0, false, {}},
                         {"B", "B", 0, State::existing, 0, false, {}},
                         {"C", "C", 0, State::existing, 0, false, {}},
                         {"K", "K", 0, State::created, 1, false, {}},
                         {"P", "P", 0, State::created, 1, true, {}},
                     });
}

TEST_F(FolderTreeTest, threeFoldersBeforeThePlannedOneNeedNoSummary)
{
    folders({"A", "B", "C"});
    // Three existing folders are within the limit and none follows D, so no summary row shifts the
    // indexes below.
    const FolderTree tree = FolderTree::build(root(), {"D/1.jpg"}, {}, 4);
    ASSERT_EQ(tree.rows.size(), 4);
    EXPECT_EQ(tree.rows[0].name, "A");
    EXPECT_EQ(tree.rows[3].state, State::created);
}

TEST_F(FolderTreeTest, numbersSortByValueAndCaseKeepsTwoFoldersApart)
{
    folders({"Day 1"});
    // Compared as text, "Day 10" would come before "Day 2".
    const FolderTree tree = FolderTree::build(root(), {"Day 10/a.jpg", "Day 2/b.jpg", "day 1/c.jpg"}, {}, 4);
    QStringList names;
    for (const FolderTree::Row &row : tree.rows)
        names << row.name + (row.state == State::existing ? "=" : "+");
    // "day 1" and "Day 1" are two folders on this disk; their order between them is the
    // collator's, so only the rest is pinned.
    ASSERT_EQ(names.size(), 4);
    EXPECT_TRUE(names.mid(0, 2).contains("Day 1=") && names.mid(0, 2).contains("day 1+")) << names.join(", ").toStdString();
    EXPECT_EQ(names.mid(2), QStringList({"Day 2+", "Day 10+"}));
}

TEST_F(FolderTreeTest, aLeftOutFolderMarksItselfAndEverythingBelow)
{
    // A left-out folder keeps its row and its count: A still has 2 photos, one of its own and one
    // in A/B. Only the folder named in the set gets its own box; A/B inherits the mark.
    const FolderTree tree = FolderTree::build(root(), {"A/B/1.jpg", "A/2.jpg", "C/3.jpg"}, {"A"}, 4);
    ASSERT_EQ(tree.rows.size(), 3);
    EXPECT_EQ(tree.rows[0].path, "A");
    EXPECT_TRUE(tree.rows[0].leftOut && tree.rows[0].ownBox);
    EXPECT_EQ(tree.rows[0].photos, 2);
    EXPECT_EQ(tree.rows[1].path, "A/B");
    EXPECT_TRUE(tree.rows[1].leftOut);
    EXPECT_FALSE(tree.rows[1].ownBox);
    EXPECT_FALSE(tree.rows[2].leftOut);
}

TEST_F(FolderTreeTest, aFolderMadeByHandTurnsNewIntoAddingTo)
{
    const QStringList copies = {"Day 1/a.jpg"};
    // value(0) gives a default row if the tree is empty, so a failure shows as a wrong state and
    // not as an index out of range.
    EXPECT_EQ(FolderTree::build(root(), copies, {}, 4).rows.value(0).state, State::created);
    folders({"Day 1"});
    // The copies are the same; the state changes because each build reads the disk again.
    EXPECT_EQ(FolderTree::build(root(), copies, {}, 4).rows.value(0).state, State::addingTo);
}

TEST_F(FolderTreeTest, linksAndFilesOnDiskAreNoFolders)
{
    folders({"Real"});
    TestFiles::put(root() + "/Notes", "not a folder");
    // The link leads to a real folder and is still passed over, so only Real and the planned Zed
    // are listed.
    ASSERT_TRUE(QFile::link(root() + "/Real", root() + "/Link"));
    const FolderTree tree = FolderTree::build(root(), {"Zed/a.jpg"}, {}, 4);
    QStringList names;
    for (const FolderTree::Row &row : tree.rows)
        names << row.name;
    EXPECT_EQ(names, QStringList({"Real", "Zed"}));
}

TEST(FolderTreeLeftOut, testsEveryFolderAboveTheFile)
{
    struct Case
    {
        const char *name;
        QString path;
        QSet<QString> leftOut;
        bool expected;
    };
    // Whole folder names are compared, so "A" does not cover "AB", and empty parts are dropped, so
    // "A//B" equals "A/B". The file's own name is never tested: "x.jpg" in the set does not leave
    // out a file x.jpg in the root.
    const Case cases[] = {
        {"nothing left out", "A/B/x.jpg", {}, false},
        {"its own folder", "A/B/x.jpg", {"A/B"}, true},
        {"a folder above", "A/B/x.jpg", {"A"}, true},
        {"a sibling only", "A/B/x.jpg", {"A/C"}, false},
        {"doubled slashes", "A//B/x.jpg", {"A/B"}, true},
        {"a file in the root", "x.jpg", {"x.jpg"}, false},
        {"a prefix that is no folder", "AB/x.jpg", {"A"}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FolderTree::isLeftOut(c.path, c.leftOut), c.expected);
    }
}

} // namespace
