/*
 * Checks the two ways a file gets its final name: a rename that refuses a taken name, and
 * whole-file writes that go through a temporary file in the target's folder. Rename tests compare
 * returned errno values, while the write tests expect an exception carrying the path and errno.
 * Injected file system faults steer the rename into its fallbacks, and a call log shows the order
 * of flushes and renames. Several write tests end by looking for leftover temporaries.
 */
#include "Platform/Files/AtomicFile.h"
#include "Platform/Files/ExclusiveRename.h"
#include "Platform/Files/FileSystemFaults.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>
#include "tests/support/FileCallLog.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TmpfsMount.h"

#include <fcntl.h>

using TestFiles::put;
using TestFiles::contents;
namespace {

// On Unix a leading dot makes a file hidden, and QDir leaves those out unless asked. The checks
// for an empty list mean something only while temporary names contain this text.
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
    // A link without a target still takes its name, though an existence check that follows links
    // would call it free.
    ASSERT_EQ(::symlink("nowhere", QFile::encodeName(dir.filePath("dangling")).constData()), 0);

    for (const char *taken : {"file", "folder", "dangling"}) {
        SCOPED_TRACE(taken);
        EXPECT_EQ(ExclusiveRename::rename(dir.filePath("a"), dir.filePath(taken)), EEXIST);
        // The refused source has to stay in place, also because the next round renames it again.
        EXPECT_EQ(contents(dir.filePath("a")), "A");
    }
    EXPECT_EQ(contents(dir.filePath("file")), "kept");
}

TEST(ExclusiveRename, FallbacksNeverReplaceATakenName)
{
    // File systems without RENAME_NOREPLACE take the link-and-unlink way; those without
    // hard links either, the check before a plain rename.
    struct Row
    {
        const char *name;
        // The errno with which the no-replace rename is made to fail; 0 in the field below leaves
        // hard links working.
        int noReplaceRefusal;
        int linkRefusal;
    };
    const Row rows[] = {
        {"link and unlink: no RENAME_NOREPLACE here", EINVAL, 0},
        {"link and unlink: a kernel without renameat2", ENOSYS, 0},
        {"link and unlink: a FUSE mount without it", EOPNOTSUPP, 0},
        {"check then rename: no hard links (FAT)", EINVAL, EPERM},
        {"check then rename: links not supported", EINVAL, EOPNOTSUPP},
        {"check then rename: no more links", EINVAL, EMLINK},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir dir;
        put(dir.filePath("a"), "A");
        put(dir.filePath("file"), "kept");
        QDir(dir.path()).mkdir("folder");
        ASSERT_EQ(::symlink("nowhere", QFile::encodeName(dir.filePath("dangling")).constData()), 0);
        // Needs a name so that the faults last to the end of the row; an unnamed object would be
        // gone before the first rename.
        const FileSystemFaults::Scope fileSystem({.noReplaceRefusal = row.noReplaceRefusal,
                                                  .linkRefusal = row.linkRefusal});

        for (const char *taken : {"file", "folder", "dangling"}) {
            SCOPED_TRACE(taken);
            EXPECT_EQ(ExclusiveRename::rename(dir.filePath("a"), dir.filePath(taken)), EEXIST);
            EXPECT_EQ(contents(dir.filePath("a")), "A");
        }
        EXPECT_EQ(contents(dir.filePath("file")), "kept");
        EXPECT_TRUE(QFileInfo(dir.filePath("folder")).isDir());
        // The link was stored with the relative target "nowhere"; symLinkTarget gives it as an
        // absolute path, hence the folder in the expected value.
        EXPECT_EQ(QFileInfo(dir.filePath("dangling")).symLinkTarget(), dir.filePath("nowhere"));

        EXPECT_EQ(ExclusiveRename::rename(dir.filePath("a"), dir.filePath("b")), 0);
        EXPECT_FALSE(QFile::exists(dir.filePath("a")));
        EXPECT_EQ(contents(dir.filePath("b")), "A");
        struct stat info;
        ASSERT_EQ(::stat(QFile::encodeName(dir.filePath("b")).constData(), &info), 0);
        // Between link and unlink the file has two names and a count of 2, so 1 shows that the
        // second step took place.
        EXPECT_EQ(info.st_nlink, 1u) << "the source's name is gone, not left as a second link";
    }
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
    // Unlike the 0644 or 0600 a newly made file usually gets, so a match afterwards points to the
    // mode of the old file having been carried over.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);

    AtomicFile::write(path, "new content");

    EXPECT_EQ(contents(path), "new content");
    struct stat info;
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    // The mask drops the file type bits, which st_mode holds as well, and keeps the permissions
    // with the setuid, setgid and sticky bits.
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
        // FAIL returns from the test instead of throwing, so a write that wrongly succeeds ends
        // here and does not reach the handler.
        FAIL() << "writing over a folder must fail";
    } catch (const AtomicFile::Failure &failure) {
        EXPECT_EQ(failure.path(), path);
        EXPECT_EQ(failure.error(), EISDIR);
        // The message names the file without its folder. Just the beginning is compared; the
        // wording after the colon is left open.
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
    // The refused second call must leave the first content untouched, and the check below covers
    // temporaries from both calls.
    EXPECT_EQ(contents(path), "first");
    EXPECT_TRUE(hiddenEntries(dir.path()).isEmpty());
}

// A copy made from an open file holds its bytes whether the kernel copies them or they
// are written from memory: on the same disk, onto another file system, and past the end
// of a source that shrank since it was read.
TEST(AtomicFile, CreateCopyHoldsTheBytesHoweverTheyAreCopied)
{
    QTemporaryDir dir;
    // A tmpfs is a file system of its own, so the second row copies across a file system border; 8
    // MiB leaves room for the copy of about 3 MiB.
    TmpfsMount otherDisk(8 * 1024 * 1024);
    if (!otherDisk.isMounted())
        GTEST_SKIP() << otherDisk.reason().toStdString();
    // The extra 17 bytes keep the size off any block boundary, so a short last piece has to be
    // copied too.
    QByteArray bytes(3 * 1024 * 1024 + 17, '\0');
    // The first term repeats after 256 bytes, so the second shifts the pattern by one per 4096:
    // byte 0 is 0 and byte 4096 is 1. A block that lands one place off therefore shows up in the
    // comparison.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7 + i / 4096);
    struct Row
    {
        const char *name;
        qsizetype sourceSize;
        QString copy;
    };
    // In the last row the open file holds 1572872 of the 3145745 bytes, so the rest can come only
    // from memory.
    const Row rows[] = {
        {"same disk", bytes.size(), dir.filePath("same")},
        {"another file system", bytes.size(), otherDisk.filePath("other")},
        {"a source that shrank", bytes.size() / 2, dir.filePath("shrank")},
    };
    for (const Row &row : rows) {
        const QString source = dir.filePath("source");
        put(source, bytes.first(row.sourceSize));
        const int from = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(from, 0) << row.name;
        // The descriptor remains the caller's, which closes it after the call.
        AtomicFile::createCopy(row.copy, bytes, from);
        ::close(from);
        // Compared with the bytes in memory, not with the source, which is shorter in the last
        // row.
        EXPECT_EQ(contents(row.copy), bytes) << row.name;
    }
    EXPECT_TRUE(hiddenEntries(dir.path()).isEmpty());
}

TEST(AtomicFile, FlushesTheDataBeforeTheRenameAndTheFolderAfterIt)
{
    // Either the old content or the whole new one survives a power cut, never an empty
    // file under the target's name.
    struct Row
    {
        const char *name;
        // A plain function pointer lets one loop run both functions, so write and create have to
        // keep the same signature.
        void (*write)(const QString &, const QByteArray &);
    };
    const Row rows[] = {{"write", AtomicFile::write}, {"create", AtomicFile::create}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir dir;
        const QString folder = QFileInfo(dir.path()).canonicalFilePath();
        const std::string root = folder.toStdString();
        FileCallLog log;

        row.write(folder + "/settings.json", "{}");
        log.note("returned");

        std::vector<std::string> calls = log.calls();
        // The end of the temporary's name is not known here, so the first call is matched by its
        // beginning and then removed; the remaining calls are compared in full.
        const std::string temporary = "fdatasync " + root + '/' + AtomicFile::temporaryPrefix.toStdString();
        // Has to stop the test, since front and erase below are undefined on an empty list.
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.front().rfind(temporary, 0), 0u) << calls.front();
        calls.erase(calls.begin());
        // The data was flushed under the temporary name, so the rename can only expose complete
        // content; the folder's fsync then makes the new name last. A call too many, too few or
        // out of order fails here.
        EXPECT_EQ(calls, (std::vector<std::string>{"rename " + root + "/settings.json", "fsync " + root, "returned"}));
    }
}
