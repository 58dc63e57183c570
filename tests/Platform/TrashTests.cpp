/*
 * Moves files to the trash, restores and erases them, and looks at the result on disk. A trashed
 * item is a file under "files" and a record of the same name plus ".trashinfo" under "info", and
 * the two must come and go together. moveToTrash returns the item's path in the trash, which
 * restore and erase take, and throws a Failure if it can't move the file; the other two return 0
 * or an errno value.
 */
#include "Platform/Files/Trash.h"

#include "tests/support/TmpfsMount.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>
#include "tests/support/TestFiles.h"

using TestFiles::put;
using TestFiles::contents;
namespace {

QString homeTrash()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash";
}

} // namespace

TEST(Trash, MovesIntoTheHomeTrashAndRestores)
{
    // On another volume the item could go to that volume's own trash, and the path checked below
    // wouldn't match.
    QTemporaryDir dir(QDir::homePath() + "/trash-test-XXXXXX"); // on the home volume
    const QString path = dir.filePath("IMG_0001.CR3");
    put(path, "raw");

    const QString trashed = Trash::moveToTrash(path);
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(trashed.startsWith(homeTrash() + "/files/")) << trashed.toStdString();
    EXPECT_EQ(contents(trashed), "raw");
    // Built from the name the item has in the trash, which differs from the original name when
    // that one was already taken.
    const QString info = homeTrash() + "/info/" + QFileInfo(trashed).fileName() + ".trashinfo";
    EXPECT_TRUE(QFileInfo::exists(info));

    EXPECT_EQ(Trash::restore(trashed, path), 0);
    EXPECT_EQ(contents(path), "raw");
    EXPECT_FALSE(QFileInfo::exists(trashed));
    EXPECT_FALSE(QFileInfo::exists(info));
}

TEST(Trash, RestoreNeverReplacesANewFile)
{
    QTemporaryDir dir(QDir::homePath() + "/trash-test-XXXXXX");
    const QString path = dir.filePath("a.jpg");
    put(path, "old");
    const QString trashed = Trash::moveToTrash(path);
    put(path, "new");
    // Neither copy may be lost: the new file keeps its place and the old one stays in the trash
    // for another try.
    EXPECT_EQ(Trash::restore(trashed, path), EEXIST);
    EXPECT_EQ(contents(path), "new");
    EXPECT_EQ(contents(trashed), "old");
}

TEST(Trash, AVolumeWithoutTrashIsToldApart)
{
    // A tmpfs whose top holds a file named ".Trash-<uid>" can have no trash folder, so the
    // item can only go to the home trash on another file system.
    TmpfsMount volume(1 << 20);
    // Mounting may not be possible where the tests run, which says nothing about the trash.
    if (!volume.isMounted())
        GTEST_SKIP() << volume.reason().toStdString();
    put(volume.filePath(QString(".Trash-%1").arg(::getuid())), "in the way");
    const QString path = volume.filePath("IMG_0002.CR3");
    put(path, "raw");
    try {
        Trash::moveToTrash(path);
        FAIL() << "no Trash can be made on this volume";
    } catch (const Trash::Failure &failure) {
        EXPECT_TRUE(failure.isNoTrash());
        EXPECT_STREQ(failure.what(), "IMG_0002.CR3: This volume has no Trash");
    }
    EXPECT_EQ(contents(path), "raw");
}

TEST(Trash, AReadOnlyVolumeHasNoTrash)
{
    TmpfsMount volume(1 << 20);
    if (!volume.isMounted())
        GTEST_SKIP() << volume.reason().toStdString();
    const QString path = volume.filePath("IMG_0003.CR3");
    // Has to be written before the remount, after which the volume takes no more files.
    put(path, "raw");
    if (!volume.remountReadOnly())
        GTEST_SKIP() << volume.reason().toStdString();
    try {
        Trash::moveToTrash(path);
        FAIL() << "a read-only volume can't take a trash folder";
    } catch (const Trash::Failure &failure) {
        EXPECT_TRUE(failure.isNoTrash());
    }
    EXPECT_EQ(contents(path), "raw");
}

TEST(Trash, OtherFailuresAreNotNoTrash)
{
    QTemporaryDir dir(QDir::homePath() + "/trash-test-XXXXXX");
    try {
        Trash::moveToTrash(dir.filePath("missing.jpg"));
        FAIL() << "a missing file can't be trashed";
    } catch (const Trash::Failure &failure) {
        // A missing file is a different trouble from a volume without trash, and the caller can
        // tell them apart by this flag.
        EXPECT_FALSE(failure.isNoTrash());
        EXPECT_EQ(failure.path(), dir.filePath("missing.jpg"));
        // The message names the file alone, while path() keeps the full path.
        EXPECT_TRUE(QString(failure.what()).startsWith("missing.jpg: "));
    }
}

// Emptying one item frees what it held and drops its record; an item of the same name
// trashed earlier stays, and an item that is gone says so.
TEST(Trash, EraseDeletesOnlyThatItemForGood)
{
    QTemporaryDir dir(QDir::homePath() + "/trash-test-XXXXXX"); // on the home volume
    const QString path = dir.filePath("filler.bin");
    put(path, "an earlier filler");
    const QString earlier = Trash::moveToTrash(path);
    put(path, "room to free");
    const QString trashed = Trash::moveToTrash(path);
    // The second item needs another name in the trash. If both shared one, the checks below
    // couldn't show that the earlier item survives.
    ASSERT_NE(trashed, earlier);

    EXPECT_EQ(Trash::erase(trashed), 0);
    EXPECT_FALSE(QFileInfo::exists(trashed));
    EXPECT_FALSE(QFileInfo::exists(homeTrash() + "/info/" + QFileInfo(trashed).fileName() + ".trashinfo"));
    EXPECT_EQ(contents(earlier), "an earlier filler");
    EXPECT_TRUE(QFileInfo::exists(homeTrash() + "/info/" + QFileInfo(earlier).fileName() + ".trashinfo"));
    EXPECT_EQ(Trash::erase(trashed), ENOENT);
    // Also keeps the earlier item from staying behind in the home trash.
    EXPECT_EQ(Trash::erase(earlier), 0);
}
