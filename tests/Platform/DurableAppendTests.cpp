/*
 * Checks that appended lines land whole after whatever a file already holds, reach the disk before
 * the call returns, and otherwise come back as a failure naming the step and the errno. Three
 * tests run tables of rows through the same call, where no value means success. The last is a
 * sequence on one small mounted volume: its steps build on the bytes left by the steps before, so
 * their order matters.
 */
#include "Platform/Files/DurableAppend.h"
#include "tests/support/FileCallLog.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TmpfsMount.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

using DurableAppend::Failure;
using DurableAppend::Step;

namespace DurableAppend {

// GoogleTest finds this printer by argument-dependent lookup, so it has to stay in the namespace
// of Failure. Without it a failed comparison would not show the step and errno as readable text.
void PrintTo(const Failure &failure, std::ostream *out)
{
    *out << (failure.step == Step::Open ? "Open" : "Write") << ", errno " << failure.error;
}

} // namespace DurableAppend

TEST(DurableAppend, AppendsWholeLinesAfterWhatTheFileHolds)
{
    struct Row
    {
        const char *name;
        std::optional<QByteArray> before;  // nothing: no file
        QByteArray lines;
        QByteArray after;
    };
    // In the torn rows the append has to supply the missing line end itself: "a\nhal" plus "b\n"
    // becomes "a\nhal\nb\n". The fragment stays as a line of its own, and the new line stays
    // readable.
    const Row rows[] = {
        {"a new file", std::nullopt, "a\n", "a\n"},
        {"several lines in one append", std::nullopt, "a\nb\n", "a\nb\n"},
        {"an empty file", "", "b\n", "b\n"},
        {"an existing file", "a\n", "b\n", "a\nb\n"},
        {"a torn last line is ended, not glued to", "a\nhal", "b\n", "a\nhal\nb\n"},
        {"a torn only line", "hal", "b\n", "hal\nb\n"},
        {"carriage return and line feed end a line", "a\r\n", "b\n", "a\r\nb\n"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("log.txt"));
        // An empty byte array is still a value, so the row for an empty file creates one of zero
        // length, while std::nullopt leaves the path free.
        if (row.before)
            TestFiles::put(path, *row.before);
        EXPECT_EQ(DurableAppend::appendLines(path, row.lines), std::nullopt);
        EXPECT_EQ(TestFiles::contents(path).toStdString(), row.after.toStdString());
    }
}

TEST(DurableAppend, FlushesTheLinesAndEveryNewNameBeforeItReturns)
{
    // A line the call accepted survives a power cut: its bytes, and the names of a file
    // or folders the call made. Canonical paths, as the kernel names an open file.
    struct Row
    {
        const char *name;
        const char *file;
        bool exists;
        std::vector<std::string> calls;  // "@" stands for the temporary folder
    };
    // The order is part of the expectation. For a new folder, its parent is flushed first so that
    // the name "journal" lasts, then the file's data, then "journal" itself for the name
    // "log.txt". An existing file needs no folder flush because no name was added.
    const Row rows[] = {
        {"an existing file", "log.txt", true, {"fdatasync @/log.txt", "returned"}},
        {"a new file", "log.txt", false, {"fdatasync @/log.txt", "fsync @", "returned"}},
        {"a new folder", "journal/log.txt", false,
         {"fdatasync @", "fdatasync @/journal/log.txt", "fsync @/journal", "returned"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir dir;
        const QString folder = QFileInfo(dir.path()).canonicalFilePath();
        const QString path = folder + '/' + QString::fromLatin1(row.file);
        if (row.exists)
            TestFiles::put(path, "a\n");
        // Started after the existing file is put in place, so that the setup does not show up
        // among the recorded calls.
        FileCallLog log;

        EXPECT_EQ(DurableAppend::appendLines(path, "b\n"), std::nullopt);
        // Puts the return into the same sequence as the flushes: a flush made later would come
        // after this entry and fail the comparison.
        log.note("returned");

        std::vector<std::string> expected = row.calls;
        for (std::string &call : expected) {
            // Replaces the first "@" of an entry, which is enough as no entry has two; "returned"
            // has none and stays as it is.
            if (const std::size_t at = call.find('@'); at != std::string::npos)
                call.replace(at, 1, folder.toStdString());
        }
        EXPECT_EQ(log.calls(), expected);
    }
}

TEST(DurableAppend, CreatesOnlyWhereTheNameIsFree)
{
    QTemporaryDir dir;
    TestFiles::put(dir.filePath(QStringLiteral("file")), "x");
    ASSERT_TRUE(QDir().mkdir(dir.filePath(QStringLiteral("folder"))));
    // The link's target does not exist, so the name is taken although following it finds nothing.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("nowhere")), dir.filePath(QStringLiteral("link"))));

    struct Row
    {
        const char *name;
        QString path;
        std::optional<Failure> failure;
    };
    // The rows share one folder but use different paths, so their order does not matter. EEXIST
    // for the link is what an exclusive create gives for a symbolic link, whether or not its
    // target exists.
    const Row rows[] = {
        {"missing folders are made", dir.filePath(QStringLiteral("a/b/log.txt")), std::nullopt},
        {"a link to nowhere is not followed", dir.filePath(QStringLiteral("link")), Failure{Step::Open, EEXIST}},
        {"a file in the way of the folder", dir.filePath(QStringLiteral("file/log.txt")), Failure{Step::Open, ENOTDIR}},
        {"a folder at the name", dir.filePath(QStringLiteral("folder")), Failure{Step::Open, EISDIR}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DurableAppend::appendLines(row.path, "a\n"), row.failure);
    }
    EXPECT_EQ(TestFiles::contents(dir.filePath(QStringLiteral("a/b/log.txt"))), "a\n");
    // Following the link while creating would have made this file, so its absence is checked under
    // its own name.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("nowhere"))));
}

TEST(DurableAppend, AFullFileSystemIsReportedAndItsFragmentEndedNextTime)
{
    TmpfsMount volume(64 * 1024);
    if (!volume.isMounted())
        GTEST_SKIP() << volume.reason().toStdString();
    const QString path = volume.filePath(QStringLiteral("log.txt"));
    ASSERT_EQ(DurableAppend::appendLines(path, "a\n"), std::nullopt);

    // Twice the size of the volume, so the write has to run out of space part of the way through.
    const QByteArray tooLong = QByteArray(128 * 1024, 'x') + '\n';
    EXPECT_EQ(DurableAppend::appendLines(path, tooLong), (Failure{Step::Write, ENOSPC}));

    // Make room, keeping part of the fragment the full disk left behind.
    ASSERT_TRUE(QFile::resize(path, 100));
    // The 100 bytes kept are "a\n" and 98 of the x's, with no line end, so this append has to end
    // the fragment first. Resizing would have padded a shorter file with zero bytes, so the x's
    // also show that the failed write left its fragment in place.
    EXPECT_EQ(DurableAppend::appendLines(path, "b\n"), std::nullopt);
    EXPECT_EQ(TestFiles::contents(path).toStdString(), "a\n" + std::string(98, 'x') + "\nb\n");

    if (!volume.remountReadOnly())
        GTEST_SKIP() << volume.reason().toStdString();
    // A read-only file system refuses a file opened for writing, so the step is Open here, while
    // the full disk was noticed at Write.
    EXPECT_EQ(DurableAppend::appendLines(path, "c\n"), (Failure{Step::Open, EROFS}));
}
