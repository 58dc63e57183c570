/*
 * Checks how a chain of folders is made below a root that must already exist, with 0 or an errno
 * as the result. One test covers which folders may be made at all, the other what happens when a
 * symbolic link lies on the way. Both run their rows in one shared temporary folder, so what a row
 * creates is there for the rows after it.
 */
#include "Platform/Files/DurableFolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(DurableFolders, MakesMissingFoldersBelowAnExistingRootOnly)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    // The unnamed QFile creates an empty file and closes it at the end of the statement; it is the
    // obstacle for the last row.
    QFile(root + QStringLiteral("/file")).open(QIODevice::WriteOnly);

    struct Row
    {
        const char *name;
        QString root;
        QString folder;
        int error;
    };
    // The order matters: the first row makes a/b/c, which gives the second its existing folders
    // and the fifth its root "a". In that fifth row "/ab/x" begins with the text "/a" but is not
    // below that folder, so a plain prefix comparison would wrongly accept it.
    const Row rows[] = {
        {"nested folders", root, root + QStringLiteral("/a/b/c"), 0},
        {"existing folders", root, root + QStringLiteral("/a/b"), 0},
        {"the root itself", root, root, 0},
        {"missing root is never created", root + QStringLiteral("/gone"), root + QStringLiteral("/gone/x"), ENOENT},
        {"folder outside the root", root + QStringLiteral("/a"), root + QStringLiteral("/ab/x"), EINVAL},
        {"a file in the way", root, root + QStringLiteral("/file/x"), ENOTDIR},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DurableFolders::make(row.folder, row.root), row.error);
        EXPECT_EQ(QDir(row.folder).exists(), row.error == 0);
    }
    // The row looked at "gone/x" alone, so the root above it is checked separately.
    EXPECT_FALSE(QDir(root + QStringLiteral("/gone")).exists());
}

// A folder below the root that is a link to elsewhere would carry what is written into it
// out of the root: refused at any level, while the root itself may be reached through one.
TEST(DurableFolders, RefusingLinksMakesNothingThroughALinkBelowTheRoot)
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("root"));
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/real")));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    // The first two links lie below the root, at different depths; the third stands beside it and
    // serves as a root itself. They lead to the same folder, so one listing shows what was made
    // through them.
    for (const char *link : {"root/job", "root/real/day", "linked root"})
        ASSERT_TRUE(QFile::link(elsewhere, dir.filePath(QLatin1String(link))));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("gone")), root + QStringLiteral("/dangling")));

    struct Row
    {
        const char *name;
        QString root;
        QString folder;
        int error;
    };
    // With links refused, ELOOP is expected for a link at the end of the path, in the middle, or
    // with no target. The last row succeeds because its link is the root, not something below it.
    const Row rows[] = {
        {"a linked folder", root, root + QStringLiteral("/job/x"), ELOOP},
        {"the linked folder itself", root, root + QStringLiteral("/job"), ELOOP},
        {"a link further down", root, root + QStringLiteral("/real/day/x"), ELOOP},
        {"a dangling link", root, root + QStringLiteral("/dangling/x"), ELOOP},
        {"a linked root", dir.filePath(QStringLiteral("linked root")), dir.filePath(QStringLiteral("linked root/x")), 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DurableFolders::make(row.folder, row.root, DurableFolders::Links::refuse), row.error);
    }
    EXPECT_EQ(QDir(elsewhere).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("x")})
        << "only through the linked root";
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("gone"))));
    // Has to come after the listing above: without the third argument the link is followed, and
    // "y" is made inside the other folder.
    EXPECT_EQ(DurableFolders::make(root + QStringLiteral("/job/y"), root), 0) << "links are followed unless refused";
}
