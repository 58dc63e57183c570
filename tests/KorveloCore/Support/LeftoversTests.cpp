/*
 * Checks the sweep that removes temporary files left behind in a folder, chosen by name prefix
 * and, if a cutoff is given, by age. What it must spare matters as much: the user's files, links,
 * folders, and files whose writer still holds them. createInUse is the other half of that
 * agreement, since it creates a file already locked and the lock lasts until the descriptor is
 * closed.
 */
#include "KorveloCore/Support/Leftovers.h"

#include "Platform/Files/FileDescriptor.h"

#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using TestFiles::put;

namespace {

constexpr qint64 day = 86'400;

// Sets both access and modification time, splitting milliseconds into seconds and nanoseconds:
// 1500 ms becomes 1 s and 500,000,000 ns. A link would get the time itself, not its target. A
// failed assertion leaves only this helper, and the calling test goes on.
void setModified(const QString &path, const QDateTime &when)
{
    const qint64 ms = when.toMSecsSinceEpoch();
    const timespec times[2] = {{time_t(ms / 1000), long(ms % 1000) * 1'000'000}, {time_t(ms / 1000), long(ms % 1000) * 1'000'000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

} // namespace

TEST(Leftovers, SweepsOnlyOurTemporariesThatNoWriterHolds)
{
    QTemporaryDir dir;
    const QString folder = dir.path();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const struct
    {
        const char *name;
        qint64 age;
        // Expected when only the partial and mirror prefixes are swept, with no cutoff.
        bool goesWithoutAge;
        // Expected when all of prefixes() are swept with a cutoff one day back. A file exactly a
        // day old stays, as does a name that is nothing but the prefix.
        bool goesAfterADay;
    } rows[] = {
        {".kv-partial-3f2a-IMG_0001.CR3", 2 * day, true, true},
        {".kv-mirror-IMG_0002.CR3", 2 * day, true, true},
        {".kv-meta-1b2c-IMG_0003.JPG", 2 * day, false, true},
        {".kv-write-0a1b", 2 * day, false, true},
        {".kv-partial-young", day / 2, true, false},
        {".kv-partial-a-day-old", day, true, false},
        {".kv-replaced-1b2c-IMG_0004.CR3", 2 * day, false, false},
        {".kv-overwrite-1b2c-IMG_0005.CR3", 2 * day, false, false},
        {".kv-partial-", 2 * day, false, false},
        {"kv-partial-IMG_0006.CR3", 2 * day, false, false},
        {"IMG_0007.CR3", 2 * day, false, false},
    };
    for (const bool withAge : {false, true}) {
        for (const auto &row : rows) {
            // Written anew for each pass, as the first sweep has removed some. The time is set
            // after the writing, which would otherwise reset it.
            put(folder + '/' + row.name, "bytes");
            setModified(folder + '/' + row.name, now.addSecs(-row.age));
        }
        const Leftovers::Swept swept = withAge
                                           ? Leftovers::sweep(folder, Leftovers::prefixes(), now.addSecs(-day))
                                           : Leftovers::sweep(folder, {Leftovers::partialCopy, Leftovers::mirrorCopy}, std::nullopt);
        qint64 gone = 0;
        for (const auto &row : rows) {
            const bool goes = withAge ? row.goesAfterADay : row.goesWithoutAge;
            EXPECT_EQ(TestFiles::exists(folder + '/' + row.name), !goes) << row.name << (withAge ? " after a day" : " without age");
            gone += goes;
        }
        EXPECT_EQ(swept.files, gone);
        // Each file holds the five letters of "bytes", so the four that go in either pass add up
        // to 20.
        EXPECT_EQ(swept.bytes, gone * 5);
    }
}

TEST(Leftovers, NeverTouchesLinksFoldersOrAFileInUse)
{
    QTemporaryDir dir, elsewhere;
    const QString folder = dir.path();
    const QString precious = elsewhere.filePath("precious.CR3");
    put(precious, "the user's photo");
    // Matches by name but leads to a photo in another folder, so neither the link nor its target
    // may go.
    ASSERT_EQ(::symlink(QFile::encodeName(precious).constData(), QFile::encodeName(folder + "/.kv-partial-link").constData()), 0);
    ASSERT_TRUE(QDir(folder).mkdir(".kv-partial-folder"));
    // Shows that the sweep doesn't descend into folders, even one whose own name matches.
    put(folder + "/.kv-partial-folder/.kv-partial-inside", "not in this folder");
    const int writing = Leftovers::createInUse(folder + "/.kv-partial-writing", O_WRONLY, 0644);
    ASSERT_GE(writing, 0);
    // Opening a pipe for reading can wait forever for a writer, so the sweep must also get past
    // this one without hanging.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + "/.kv-partial-fifo").constData(), 0644), 0);

    // With a cutoff in the future everything here is old enough, so age can't be what spares it.
    const QDateTime tomorrow = QDateTime::currentDateTimeUtc().addSecs(day);
    EXPECT_EQ(Leftovers::sweep(folder, Leftovers::prefixes(), std::nullopt).files, 0);
    EXPECT_EQ(Leftovers::sweep(folder, Leftovers::prefixes(), tomorrow).files, 0);
    EXPECT_TRUE(TestFiles::exists(folder + "/.kv-partial-link"));
    EXPECT_TRUE(TestFiles::exists(precious));
    EXPECT_TRUE(TestFiles::exists(folder + "/.kv-partial-folder/.kv-partial-inside"));
    EXPECT_TRUE(TestFiles::exists(folder + "/.kv-partial-writing"));
    EXPECT_TRUE(TestFiles::exists(folder + "/.kv-partial-fifo"));

    // Once its writer lets go, it is a leftover like any other.
    ::close(writing);
    // The count of one also shows that the link, the folder and the pipe are still passed over.
    EXPECT_EQ(Leftovers::sweep(folder, Leftovers::prefixes(), std::nullopt).files, 1);
    EXPECT_FALSE(TestFiles::exists(folder + "/.kv-partial-writing"));
}

TEST(Leftovers, CreatingInUseClaimsTheNameExclusively)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(".kv-mirror-IMG_0001.CR3");
    const int first = Leftovers::createInUse(path, O_WRONLY, 0600);
    ASSERT_GE(first, 0);
    EXPECT_EQ(Leftovers::createInUse(path, O_WRONLY, 0600), -1);
    EXPECT_EQ(errno, EEXIST);
    // A flock belongs to the open file, not to the process, so this second opening is refused just
    // as another process would be. LOCK_NB makes it fail at once instead of waiting.
    const FileDescriptor other(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    EXPECT_EQ(::flock(other.get(), LOCK_EX | LOCK_NB), -1) << "marked in use";
    ::close(first);
}
