/*
 * Checks how a mixed list of paths is sorted into folders to open and groups of files to select
 * within their folder. Each test builds its input from a small tree made on disk by the fixture,
 * because the result depends on what exists and where links lead. Results are compared as whole
 * lists, so order and duplicates count too.
 */
#include "Korvelo/Shell/OpenedPaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class OpenedPathsTest : public testing::Test
{
protected:
    // Folders come before files because opening a QFile for writing doesn't create its parent. A
    // failed assertion here keeps the test body from running.
    void SetUp() override
    {
        for (const char *folder : {"x", "y", "a", "b"})
            ASSERT_TRUE(QDir(root).mkpath(QString::fromLatin1(folder)));
        for (const char *file : {"x/a.jpg", "x/c.jpg", "y/b.jpg"}) {
            QFile made(path(file));
            ASSERT_TRUE(made.open(QIODevice::WriteOnly));
        }
    }

    QString path(const char *relative) const { return root + QLatin1Char('/') + QString::fromLatin1(relative); }

    QTemporaryDir dir;
    // Resolved once, so that a temporary folder reached through a link still matches the resolved
    // paths in the results. It is initialised from dir and must stay declared after it.
    const QString root = QDir(dir.path()).canonicalPath();
};

} // namespace

TEST_F(OpenedPathsTest, FilesOpenAsTheirFoldersSortedWithTheFilesSelected)
{
    // y is given first but x is expected first, which shows the groups are sorted and don't follow
    // the input.
    const OpenedPaths::Sheets sheets = OpenedPaths::sort({path("y/b.jpg"), path("x/a.jpg"), path("x/c.jpg")});
    EXPECT_TRUE(sheets.folders.isEmpty());
    const QList<OpenedPaths::FileGroup> expected{
        {path("x"), {path("x/a.jpg"), path("x/c.jpg")}},
        {path("y"), {path("y/b.jpg")}},
    };
    EXPECT_EQ(sheets.files, expected);
}

TEST_F(OpenedPathsTest, FoldersKeepTheirOrderAndOpenOnce)
{
    // Three of the four spell the same folder: b, b/ and a/../b. One b remains, at its first place
    // ahead of a, so folders aren't sorted as file groups are.
    const OpenedPaths::Sheets sheets = OpenedPaths::sort({path("b"), path("a"), path("b/"), path("a/../b")});
    EXPECT_EQ(sheets.folders, (QStringList{path("b"), path("a")}));
    EXPECT_TRUE(sheets.files.isEmpty());
}

TEST_F(OpenedPathsTest, AFolderGivenWithFilesInsideOpensOnceWithTheFilesSelected)
{
    // The folder moves out of the folders list and into the file group, otherwise x would open
    // twice.
    const OpenedPaths::Sheets sheets = OpenedPaths::sort({path("x"), path("x/a.jpg")});
    EXPECT_TRUE(sheets.folders.isEmpty());
    EXPECT_EQ(sheets.files, (QList<OpenedPaths::FileGroup>{{path("x"), {path("x/a.jpg")}}}));
}

TEST_F(OpenedPathsTest, PathsWhereNothingExistsAreLeftOut)
{
    // The second path has a real folder but no file; that folder must not open on its account.
    const OpenedPaths::Sheets sheets = OpenedPaths::sort({path("gone"), path("x/gone.jpg")});
    EXPECT_TRUE(sheets.folders.isEmpty());
    EXPECT_TRUE(sheets.files.isEmpty());
}

// The sheet is the link's folder; the selection names the file by its resolved path, as
// the sheet lists it.
TEST_F(OpenedPathsTest, AFileReachedThroughALinkOpensItsLinksFolder)
{
    ASSERT_TRUE(QFile::link(path("x/a.jpg"), path("y/link.jpg")));
    const OpenedPaths::Sheets sheets = OpenedPaths::sort({path("y/link.jpg")});
    EXPECT_EQ(sheets.files, (QList<OpenedPaths::FileGroup>{{path("y"), {path("x/a.jpg")}}}));
}
