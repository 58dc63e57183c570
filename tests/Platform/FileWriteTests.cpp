#include "Platform/AtomicFile.h"
#include "Platform/ExclusiveRename.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include "tests/support/TestFiles.h"

using TestFiles::put;
using TestFiles::contents;
namespace {

QStringList hiddenEntries(const QString &folder)
{
    return QDir(folder).entryList(QDir::Hidden | QDir::Files | QDir::NoDotAndDotDot).filter(QStringLiteral(".kv-"));
}

} // namespace

TEST(ExclusiveRename, MovesToAFreeName)
{
    QTemporaryDir dir;
    put(dir.filePath("a"), "A");
    EXPECT_EQ(ExclusiveRename::rename(dir.filePath("a"), dir.filePath("b")), 0);
    EXPECT_FALSE(QFile::exists(dir.filePath("a")));
    EXPECT_EQ(contents(dir.filePath("b")), "A");
}

TEST(ExclusiveRename, RefusesEveryKindOfTakenName)
{
    QTemporaryDir dir;
    put(dir.filePath("a"), "A");
    put(dir.filePath("file"), "kept");
    QDir(dir.path()).mkdir("folder");
    ASSERT_EQ(::symlink("nowhere", QFile::encodeName(dir.filePath("dangling")).constData()), 0);

    for (const char *taken : {"file", "folder", "dangling"}) {
        SCOPED_TRACE(taken);
        EXPECT_EQ(ExclusiveRename::rename(dir.filePath("a"), dir.filePath(taken)), EEXIST);
        EXPECT_EQ(contents(dir.filePath("a")), "A");
    }
    EXPECT_EQ(contents(dir.filePath("file")), "kept");
}

TEST(ExclusiveRename, ReportsAMissingSource)
{
    QTemporaryDir dir;
    EXPECT_EQ(ExclusiveRename::rename(dir.filePath("missing"), dir.filePath("b")), ENOENT);
}

TEST(AtomicFile, ReplacesContentAndKeepsPermissions)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.json");
    put(path, "old");
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);

    AtomicFile::write(path, "new content");

    EXPECT_EQ(contents(path), "new content");
    struct stat info;
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_TRUE(hiddenEntries(dir.path()).isEmpty());
}

TEST(AtomicFile, FailureLeavesTheOldFileAndNoTemporary)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("target");
    QDir(dir.path()).mkdir("target"); // a folder can't be replaced by a file
    try {
        AtomicFile::write(path, "bytes");
        FAIL() << "writing over a folder must fail";
    } catch (const AtomicFile::Failure &failure) {
        EXPECT_EQ(failure.path(), path);
        EXPECT_EQ(failure.error(), EISDIR);
        EXPECT_TRUE(QString::fromUtf8(failure.what()).startsWith("Couldn't write target: "));
    }
    EXPECT_TRUE(QFileInfo(path).isDir());
    EXPECT_TRUE(hiddenEntries(dir.path()).isEmpty());
}

TEST(AtomicFile, MissingFolderIsReported)
{
    QTemporaryDir dir;
    EXPECT_THROW(AtomicFile::write(dir.filePath("missing/target"), "bytes"), AtomicFile::Failure);
}

TEST(AtomicFile, CreateNeverReplacesAFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("log.txt");
    AtomicFile::create(path, "first");
    EXPECT_EQ(contents(path), "first");
    try {
        AtomicFile::create(path, "second");
        FAIL() << "creating over a file must fail";
    } catch (const AtomicFile::Failure &failure) {
        EXPECT_EQ(failure.error(), EEXIST);
    }
    EXPECT_EQ(contents(path), "first");
    EXPECT_TRUE(hiddenEntries(dir.path()).isEmpty());
}
