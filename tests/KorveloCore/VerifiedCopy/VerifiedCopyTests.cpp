/*
 * Runs VerifiedCopy on real files in a temporary folder and checks what is left on disk, which
 * failure comes out and what it says. Most tests write a source, copy it to one or more targets,
 * then compare bytes and look for leftover temporaries. Hooks installed through a Scope inject
 * read errors, change a temporary before it is verified, or choose temporary names, and they apply
 * while that Scope lives. The last tests cover reading back from the medium, comparing with
 * expected bytes, the failure texts and the XXH64 digest.
 */
#include "KorveloCore/VerifiedCopy/VerifiedCopy.h"
#include "KorveloCore/VerifiedCopy/VerifiedCopyFaults.h"
#include "KorveloCore/VerifiedCopy/XXH64.h"
#include "Platform/Files/FileSystemFaults.h"
#include "Platform/Files/FileDescriptor.h"
#include "tests/support/FileCallLog.h"
#include "tests/support/PageCache.h"
#include "tests/support/TmpfsMount.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include "tests/support/TestFiles.h"

using TestFiles::put;
using TestFiles::contents;
namespace {

// Must equal the length the copy reports for a full chunk. Offsets and sizes below are built from
// it so that a fault or a short tail falls in a chosen chunk.
constexpr qint64 chunk = 8 * 1024 * 1024;

// The size is also the seed, so equal sizes give equal bytes on every run, and tests that need
// different contents ask for different sizes.
QByteArray randomBytes(qint64 size)
{
    // The generator fills whole 32-bit words, so the size is rounded up to a multiple of 4 and cut
    // back afterwards: 5 bytes become 8, filled as two words, then truncated to 5.
    QByteArray bytes((size + 3) / 4 * 4, Qt::Uninitialized);
    QRandomGenerator generator{quint32(size)};
    generator.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    bytes.truncate(size);
    return bytes;
}

QString sha256(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Nanoseconds are kept, so a copy that carries over only whole seconds is told apart. When stat
// fails, the zeroed struct gives a time of 0.
timespec modification(const QString &path)
{
    struct stat info = {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_mtim;
}

// Sets access and modification time alike. The ASSERT leaves only this helper when it fails; the
// calling test goes on.
void setModification(const QString &path, timespec when)
{
    const timespec times[2] = {when, when};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// Lists whatever a copy left under a hidden name. Hidden is needed because the names start with a
// dot, and System makes dangling symlinks show up too. The filter matches ".kv-" anywhere in a
// name.
QStringList temporaries(const QString &folder)
{
    return QDir(folder).entryList(QDir::Hidden | QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
        .filter(QStringLiteral(".kv-"));
}

// Runs the copy and hands back its failure; fails the test when the copy succeeds.
VerifiedCopy::Failure failureOf(const std::function<void()> &run)
{
    try {
        run();
    } catch (const VerifiedCopy::Failure &failure) {
        return failure;
    }
    // ADD_FAILURE doesn't leave the function, so a placeholder is returned. The caller's own
    // checks then run against it, and the test is already marked as failed.
    ADD_FAILURE() << "the copy should have failed";
    return VerifiedCopy::Failure::exists(QString());
}

// Gives each test a folder of its own, removed with everything in it when the fixture is
// destroyed.
class VerifiedCopyTest : public testing::Test
{
protected:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Calls that keep the default name share one path, so a test that needs two sources at once
    // must name them.
    QString source(const QByteArray &bytes, const QString &name = QStringLiteral("IMG_0001.CR3"))
    {
        const QString file = path(name);
        put(file, bytes);
        return file;
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(VerifiedCopyTest, CopiesToEveryTargetWithTheSourceDigestAndDate)
{
    // One full chunk and a short one, so the digest and the contents depend on both being handled
    // in order.
    const QByteArray bytes = randomBytes(chunk + 12345);
    const QString from = source(bytes);
    // The nanosecond part is not zero, so a date rounded to seconds or microseconds fails the
    // comparison below.
    const timespec taken = {1714555800, 123456789};
    setModification(from, taken);
    QDir(m_dir.path()).mkpath("main/Job");
    QDir(m_dir.path()).mkpath("backup/Job");
    const QStringList targets = {path("main/Job/A.CR3"), path("backup/Job/A.CR3")};

    const QString digest = VerifiedCopy::copy(from, targets);

    EXPECT_EQ(digest, sha256(bytes));
    for (const QString &target : targets) {
        SCOPED_TRACE(target.toStdString());
        EXPECT_EQ(contents(target), bytes);
        EXPECT_EQ(modification(target).tv_sec, taken.tv_sec);
        EXPECT_EQ(modification(target).tv_nsec, taken.tv_nsec);
        EXPECT_TRUE(temporaries(QFileInfo(target).path()).isEmpty());
    }
    // Reading the finished target again must give the digest that the copy worked out.
    EXPECT_EQ(VerifiedCopy::hashFromDisk(targets[0]), digest);
}

TEST_F(VerifiedCopyTest, ReportsEachChunkOnceItIsInEveryTarget)
{
    struct Case
    {
        const char *name;
        qint64 size;
        std::vector<std::int64_t> chunks;
    };
    // The edges of the chunk size. An empty file reports nothing at all, not a chunk of 0 bytes,
    // and an exact chunk isn't followed by an empty one: chunk + 1 bytes give chunk, then 1.
    const Case cases[] = {
        {"empty", 0, {}},
        {"one byte", 1, {1}},
        {"exactly one chunk", chunk, {chunk}},
        {"one byte more", chunk + 1, {chunk, 1}},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        const QByteArray bytes = randomBytes(row.size);
        // The row's name becomes the file name, so each row has a fresh target; a reused one would
        // be refused as already existing.
        const QString from = source(bytes, QString::fromLatin1(row.name));
        const QString target = path(QString::fromLatin1(row.name) + ".copy");
        std::vector<std::int64_t> seen;

        const QString digest = VerifiedCopy::copy(from, {target}, [&](std::int64_t bytes) { seen.push_back(bytes); });

        EXPECT_EQ(seen, row.chunks);
        EXPECT_EQ(digest, sha256(bytes));
        EXPECT_EQ(contents(target), bytes);
        EXPECT_TRUE(TestFiles::exists(target));
    }
}

TEST_F(VerifiedCopyTest, WithoutTargetsOnlyDigestsTheSource)
{
    const QByteArray bytes = randomBytes(5000);
    const QString from = source(bytes);
    std::optional<std::uint64_t> xxh;
    EXPECT_EQ(VerifiedCopy::copy(from, {}, {}, [&](std::uint64_t value) { xxh = value; }), sha256(bytes));
    EXPECT_EQ(xxh, XXH64::hash(bytes));
    // The one file is the source. Hidden files are counted, so a forgotten temporary would make it
    // two.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Hidden | QDir::Files).size(), 1);
}

TEST_F(VerifiedCopyTest, HandsOnTheXXH64OnlyOnceTheCopyIsInPlace)
{
    const QByteArray bytes = randomBytes(70000);
    const QString from = source(bytes);
    const QString target = path("copy.CR3");
    bool inPlaceWhenCalled = false;
    std::optional<std::uint64_t> xxh;
    VerifiedCopy::copy(from, {target}, {}, [&](std::uint64_t value) {
        xxh = value;
        // The target is read under its final name from inside the callback, so a callback made
        // before the rename would find no matching file.
        inPlaceWhenCalled = contents(target) == bytes;
    });
    EXPECT_EQ(xxh, XXH64::hash(bytes));
    EXPECT_TRUE(inPlaceWhenCalled);

    // A copy that fails verification vouches for nothing.
    xxh.reset();
    // The hook gets the temporary's path after the data is written and before it is verified.
    // ReadWrite opens without truncating, so only the first byte is replaced and the length still
    // fits.
    VerifiedCopyFaults::Scope flip({{}, [](const QString &temporary) {
                                        QFile file(temporary);
                                        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                                        file.write("x");
                                    }});
    failureOf([&] { VerifiedCopy::copy(from, {path("second.CR3")}, {}, [&](std::uint64_t value) { xxh = value; }); });
    EXPECT_FALSE(xxh.has_value());
}

TEST_F(VerifiedCopyTest, RefusesAnExistingTargetBeforeTouchingAnything)
{
    const QString from = source(randomBytes(1000));
    put(path("taken.CR3"), "the photographer's only copy");
    // A symlink to nothing. A check that follows links would call this name free, yet something is
    // there and must count as taken.
    ASSERT_EQ(::symlink("nowhere", QFile::encodeName(path("dangling.CR3")).constData()), 0);
    put(path(".kv-partial-free.CR3"), "left by someone else");

    for (const char *taken : {"taken.CR3", "dangling.CR3"}) {
        SCOPED_TRACE(taken);
        const QString target = path(QString::fromLatin1(taken));
        // The free target comes first, so the refusal of the second has to happen before the first
        // one is created.
        const VerifiedCopy::Failure failure = failureOf([&] { VerifiedCopy::copy(from, {path("free.CR3"), target}); });
        EXPECT_EQ(failure.kind(), VerifiedCopy::Failure::Kind::exists);
        EXPECT_EQ(failure.url(), target);
        EXPECT_EQ(QString::fromUtf8(failure.what()), target + " already exists, so it was left alone.");
        EXPECT_FALSE(TestFiles::exists(path("free.CR3")));
    }
    EXPECT_EQ(contents(path("taken.CR3")), "the photographer's only copy");
    // The planted file carries the prefix of a temporary. It must be the only one listed: the copy
    // neither adds its own nor clears away one it didn't make.
    EXPECT_EQ(temporaries(m_dir.path()), QStringList{".kv-partial-free.CR3"});
    EXPECT_EQ(contents(path(".kv-partial-free.CR3")), "left by someone else");
}

TEST_F(VerifiedCopyTest, NeverFollowsAPlantedSymlinkAtTheTemporaryName)
{
    // Whoever can write to the destination plants, at the very names the copy draws, a
    // symlink to a file of theirs and a file of their own: the copy takes neither name
    // and claims the next one.
    put(path("victim"), "precious");
    // Writing through this link would overwrite victim, and renaming the link into place would
    // make A.CR3 a symlink. Both are checked below.
    ASSERT_EQ(::symlink(QFile::encodeName(path("victim")).constData(),
                        QFile::encodeName(path(".kv-partial-planted-A.CR3")).constData()), 0);
    put(path(".kv-partial-squatted-A.CR3"), "someone else's");
    // Each draw takes the next tag, giving .kv-partial-planted-A.CR3, then squatted, then free.
    // The fallback "spare" keeps takeFirst from being called on an empty list.
    QStringList tags = {"planted", "squatted", "free"};
    FileSystemFaults::Scope names({.temporaryTag = [&] { return tags.isEmpty() ? QStringLiteral("spare") : tags.takeFirst(); }});

    const QByteArray bytes = randomBytes(3000);
    VerifiedCopy::copy(source(bytes), {path("A.CR3")});

    EXPECT_EQ(contents(path("victim")), "precious");
    EXPECT_TRUE(QFileInfo(path(".kv-partial-planted-A.CR3")).isSymLink());
    EXPECT_EQ(contents(path(".kv-partial-squatted-A.CR3")), "someone else's");
    EXPECT_EQ(contents(path("A.CR3")), bytes);
    EXPECT_FALSE(QFileInfo(path("A.CR3")).isSymLink());
    EXPECT_TRUE(tags.isEmpty()) << "the third name drawn is the one claimed";
}

TEST_F(VerifiedCopyTest, FlushesEachCopyBeforeNamingItAndItsFolderBeforeVouchingForIt)
{
    // A power cut at any moment leaves either no target or a whole one, and the copy is
    // vouched for only once its name is on the medium too. Canonical paths, as the kernel
    // names an open file.
    const QString folder = QFileInfo(m_dir.path()).canonicalFilePath();
    ASSERT_TRUE(QDir(folder).mkpath("main") && QDir(folder).mkpath("backup"));
    const QString from = source(randomBytes(chunk + 99));
    // One tag for each target, drawn in target order, so the temporary names in the expected log
    // are known beforehand.
    QStringList tags = {"one", "two"};
    FileCallLog log({.temporaryTag = [&] { return tags.isEmpty() ? QStringLiteral("spare") : tags.takeFirst(); }});

    // The callback writes its own line into the log, which places the moment of vouching among the
    // file calls.
    VerifiedCopy::copy(from, {folder + "/main/A.CR3", folder + "/backup/A.CR3"}, {},
                       [&](std::uint64_t) { log.note("verified"); });

    const std::string root = folder.toStdString();
    // The order is the point. Renaming before fdatasync could leave a final name on a file without
    // its data after a power cut, and a rename may be lost until its folder is synced. Each step
    // is finished for both targets before the next begins, and any extra logged call fails the
    // comparison.
    EXPECT_EQ(log.calls(), (std::vector<std::string>{
                               "fdatasync " + root + "/main/.kv-partial-one-A.CR3",
                               "fdatasync " + root + "/backup/.kv-partial-two-A.CR3",
                               "rename " + root + "/main/A.CR3",
                               "rename " + root + "/backup/A.CR3",
                               "fsync " + root + "/main",
                               "fsync " + root + "/backup",
                               "verified",
                           }));
}

TEST_F(VerifiedCopyTest, WritesAllButTheLastPartBlockPastTheCache)
{
    // A file system that keeps direct writes in memory (tmpfs) can't tell the two paths apart.
    const QString probe = path("probe");
    {
        const FileDescriptor file(::open(QFile::encodeName(probe).constData(), O_WRONLY | O_CREAT | O_DIRECT, 0644));
        // O_DIRECT can demand an aligned buffer and a whole-block length, hence the alignment and
        // the size of 4096.
        alignas(4096) static char block[4096];
        // The test means something only where a direct write succeeds and leaves no page in the
        // cache, so it is skipped otherwise.
        if (!file.isOpen() || ::write(file.get(), block, sizeof block) != ssize_t(sizeof block)
            || PageCache::pagesFrom(probe, 0) != 0)
            GTEST_SKIP() << "direct writes stay in memory here";
    }
    // A card file's size is rarely whole blocks: a last chunk of 64 blocks and a few bytes,
    // and a file smaller than one chunk. Only the page holding the few bytes may be cached
    // once the copy is flushed.
    for (const qint64 size : {chunk + 64 * 4096 + 99, qint64(100 * 4096 + 5)}) {
        // Starts empty, so a hook that never runs fails the comparison with 1 instead of passing
        // by chance.
        std::optional<qint64> cached;
        // Counts the temporary's cached pages before verification. The tails of 99 and 5 bytes
        // each fit in one page, so 1 is the whole allowance; buffered writing of the smaller file
        // would leave about 101.
        VerifiedCopyFaults::Scope faults({{}, [&](const QString &temporary) { cached = PageCache::pagesFrom(temporary, 0); }});
        const QString target = path(QStringLiteral("copy-%1.CR3").arg(size));
        VerifiedCopy::copy(source(randomBytes(size)), {target});
        EXPECT_EQ(cached, 1) << size << " bytes";
        EXPECT_EQ(contents(target).size(), size);
    }
}

TEST_F(VerifiedCopyTest, TwoCopiesToOneTargetNeverMixTheirBytes)
{
    // The two sources differ in length and in seed, so the landed bytes show which one they came
    // from.
    const QByteArray first = randomBytes(3 * chunk);
    const QByteArray second = randomBytes(3 * chunk + 1);
    const QString firstSource = source(first, "first");
    const QString secondSource = source(second, "second");
    const QString target = path("T.CR3");

    // Atomic because both threads count into them.
    std::atomic<int> succeeded = 0;
    std::atomic<int> refused = 0;
    auto run = [&](const QString &from) {
        try {
            VerifiedCopy::copy(from, {target});
            ++succeeded;
        } catch (const VerifiedCopy::Failure &failure) {
            EXPECT_EQ(failure.kind(), VerifiedCopy::Failure::Kind::exists);
            ++refused;
        }
    };
    std::thread a(run, firstSource);
    std::thread b(run, secondSource);
    a.join();
    b.join();

    // Whoever loses the race must be refused because the target exists, and any other kind of
    // failure fails the test. Two successes are accepted too, as long as the target holds one
    // source whole.
    EXPECT_GE(succeeded, 1);
    EXPECT_EQ(succeeded + refused, 2);
    const QByteArray landed = contents(target);
    EXPECT_TRUE(landed == first || landed == second);
    EXPECT_TRUE(temporaries(m_dir.path()).isEmpty());
}

TEST_F(VerifiedCopyTest, AMissingSourceIsACantReadNamingIt)
{
    const QString target = path("copy.CR3");
    const VerifiedCopy::Failure failure = failureOf([&] { VerifiedCopy::copy(path("gone.CR3"), {target}); });
    EXPECT_EQ(failure.kind(), VerifiedCopy::Failure::Kind::cantRead);
    // The failure keeps the full path, while the sentence for a read error shows only the file
    // name.
    EXPECT_EQ(failure.url(), path("gone.CR3"));
    EXPECT_EQ(failure.error(), ENOENT);
    EXPECT_EQ(QString::fromUtf8(failure.what()), "Couldn't read gone.CR3: No such file or directory");
    EXPECT_FALSE(TestFiles::exists(target));
    EXPECT_TRUE(temporaries(m_dir.path()).isEmpty());
}

TEST_F(VerifiedCopyTest, ASourceFailingMidCopyLeavesNothing)
{
    const QString from = source(randomBytes(3 * chunk));
    const QString target = path("copy.CR3");
    struct Case
    {
        const char *name;
        std::function<void()> arrange;
        int error;
    };
    // A card that fails to read, and a file cut short while it is copied (as when the
    // card is pulled): neither may leave a copy behind.
    std::unique_ptr<VerifiedCopyFaults::Scope> faults;
    // The order matters: the second row really shortens the source, so the read error has to be
    // tried while the file is still whole.
    const Case cases[] = {
        {"read error", [&] {
             // The first chunk reads well and everything from offset chunk on fails, so the error
             // comes when part of the copy is already under way.
             faults = std::make_unique<VerifiedCopyFaults::Scope>(VerifiedCopyFaults::Hooks{
                 [](std::int64_t offset) { return offset >= chunk ? EIO : 0; }, {}});
         }, EIO},
        {"truncated", [&] { faults.reset(); }, EIO},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        row.arrange();
        // An empty faults pointer marks the truncating row, so this has to be read after arrange.
        const bool truncate = !faults;
        const VerifiedCopy::Failure failure = failureOf([&] {
            // The progress callback runs once a chunk is in the target, which puts the cut in the
            // middle of the copy. Of three chunks, one and 10 bytes remain; later calls cut to the
            // same length and change nothing.
            VerifiedCopy::copy(from, {target}, [&](std::int64_t) {
                if (truncate)
                    ::truncate(QFile::encodeName(from).constData(), chunk + 10);
            });
        });
        EXPECT_EQ(failure.kind(), VerifiedCopy::Failure::Kind::cantRead);
        EXPECT_EQ(failure.url(), from);
        EXPECT_EQ(failure.error(), row.error);
        EXPECT_FALSE(TestFiles::exists(target));
        EXPECT_TRUE(temporaries(m_dir.path()).isEmpty());
    }
}

TEST_F(VerifiedCopyTest, AByteFlippedOnTheMediumIsAMismatchAndRemovesEveryCopy)
{
    const QByteArray bytes = randomBytes(chunk + 777);
    const QString from = source(bytes);
    const QStringList targets = {path("one.CR3"), path("two.CR3")};
    // The hook runs for both temporaries. Their names end in the target's name, which is how only
    // the second copy is damaged.
    VerifiedCopyFaults::Scope faults({{}, [](const QString &temporary) {
                                          if (!temporary.endsWith("two.CR3"))
                                              return;
                                          QFile file(temporary);
                                          ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                                          // The offset lies in the second, short chunk of 777
                                          // bytes, so verification has to reach past the first
                                          // one.
                                          file.seek(chunk + 5);
                                          char byte = 0;
                                          // peek leaves the position where it is, so the write
                                          // replaces the very byte that was read. Flipping one bit
                                          // always gives a different value.
                                          file.peek(&byte, 1);
                                          file.write(QByteArray(1, char(byte ^ 0x10)));
                                      }});

    const VerifiedCopy::Failure failure = failureOf([&] { VerifiedCopy::copy(from, targets); });

    EXPECT_EQ(failure.kind(), VerifiedCopy::Failure::Kind::mismatch);
    EXPECT_EQ(failure.url(), targets[1]);
    EXPECT_EQ(QString::fromUtf8(failure.what()),
              "Checksum mismatch: " + targets[1] + " doesn't match the card. That copy was deleted.");
    // The first copy was sound, but one mismatch means no target gets its name.
    EXPECT_FALSE(TestFiles::exists(targets[0]));
    EXPECT_FALSE(TestFiles::exists(targets[1]));
    EXPECT_TRUE(temporaries(m_dir.path()).isEmpty());
}

TEST_F(VerifiedCopyTest, AReadBackThatFailsIsACantReadNamingTheTargetAndLeavesNothing)
{
    const QString from = source(randomBytes(2 * chunk + 5));
    const QStringList targets = {path("one.CR3"), path("two.CR3")};
    // Fails the read-back at its very first byte, then only from the second chunk on. The same
    // targets serve both rounds because a failed copy leaves neither behind.
    for (const qint64 failingAt : {qint64(0), chunk}) {
        SCOPED_TRACE(failingAt);
        VerifiedCopyFaults::Scope faults({.mediumRead = [&](std::int64_t offset) { return offset >= failingAt ? EIO : 0; }});

        const VerifiedCopy::Failure failure = failureOf([&] { VerifiedCopy::copy(from, targets); });

        EXPECT_EQ(failure.kind(), VerifiedCopy::Failure::Kind::cantRead);
        // The hook fails the reads of both copies, and the failure names the first target.
        EXPECT_EQ(failure.url(), targets[0]) << "never the hidden temporary";
        EXPECT_EQ(failure.error(), EIO);
        EXPECT_FALSE(TestFiles::exists(targets[0]));
        EXPECT_FALSE(TestFiles::exists(targets[1]));
        EXPECT_TRUE(temporaries(m_dir.path()).isEmpty());
    }
}

TEST_F(VerifiedCopyTest, ReadsTheCardAndTheCopiesOnThreadsOfTheirOwn)
{
    // Reading overlaps writing and hashing only when it runs beside them; the faults a
    // test installs reach those reads all the same.
    const QString from = source(randomBytes(2 * chunk + 5));
    struct Row
    {
        const char *name;
        // A pointer to the hook member, so one loop can install the same recorder for either kind
        // of read.
        std::function<int(std::int64_t)> VerifiedCopyFaults::Hooks::*hook;
    };
    const Row rows[] = {{"the card", &VerifiedCopyFaults::Hooks::sourceRead},
                        {"the read-back", &VerifiedCopyFaults::Hooks::mediumRead}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The recorder runs on threads the copy starts, so the set needs a lock.
        std::mutex lock;
        std::set<std::thread::id> readers;
        VerifiedCopyFaults::Hooks hooks;
        hooks.*row.hook = [&](std::int64_t) {
            const std::scoped_lock held(lock);
            readers.insert(std::this_thread::get_id());
            // 0 means no fault, so the read goes on as usual.
            return 0;
        };
        VerifiedCopyFaults::Scope faults(std::move(hooks));

        VerifiedCopy::copy(from, {path(QString::fromLatin1(row.name))});

        // Needed for the next check: a set left empty by a hook that was never called doesn't
        // contain this thread either.
        EXPECT_FALSE(readers.empty());
        EXPECT_FALSE(readers.contains(std::this_thread::get_id()));
    }
}

TEST_F(VerifiedCopyTest, ATargetThatAppearsDuringTheCopyIsLeftAlone)
{
    const QByteArray bytes = randomBytes(4000);
    const QString from = source(bytes);
    const QStringList targets = {path("one.CR3"), path("two.CR3")};
    // By now the copy has found both names free and written its temporaries. The file is put only
    // once, though the hook may run for each temporary.
    VerifiedCopyFaults::Scope faults({{}, [&](const QString &) {
                                          if (!TestFiles::exists(targets[1]))
                                              put(targets[1], "written meanwhile");
                                      }});

    const VerifiedCopy::Failure failure = failureOf([&] { VerifiedCopy::copy(from, targets); });

    EXPECT_EQ(failure.kind(), VerifiedCopy::Failure::Kind::exists);
    EXPECT_EQ(failure.url(), targets[1]);
    // Unlike after a mismatch, the first target stays: it was verified and named before the second
    // name turned out to be taken.
    EXPECT_EQ(contents(targets[0]), bytes);
    EXPECT_EQ(contents(targets[1]), "written meanwhile");
    EXPECT_TRUE(temporaries(m_dir.path()).isEmpty());
}

TEST_F(VerifiedCopyTest, AFullDestinationLeavesNoTargetAndNamesTheFile)
{
    // The drive holds 1 MiB and the source 2 MiB, less than one chunk, so space runs out while the
    // only chunk is written. Without the means to mount, the test is skipped.
    TmpfsMount drive(1024 * 1024);
    if (!drive.isMounted())
        GTEST_SKIP() << drive.reason().toStdString();
    const QString from = source(randomBytes(2 * 1024 * 1024));
    const QString target = drive.filePath("IMG_0001.CR3");

    const VerifiedCopy::Failure failure = failureOf([&] { VerifiedCopy::copy(from, {target}); });

    EXPECT_EQ(failure.kind(), VerifiedCopy::Failure::Kind::cantWrite);
    EXPECT_EQ(failure.error(), ENOSPC);
    EXPECT_EQ(failure.url(), target) << "never the hidden temporary";
    // A write error shows the whole path, where a read error shows only the name, so the user can
    // tell which destination failed.
    EXPECT_EQ(QString::fromUtf8(failure.what()), "Couldn't write " + target + ": No space left on device");
    EXPECT_FALSE(TestFiles::exists(target));
    EXPECT_TRUE(temporaries(drive.path()).isEmpty());
}

TEST_F(VerifiedCopyTest, AReadOnlyDestinationIsACantWrite)
{
    TmpfsMount drive(1024 * 1024);
    if (!drive.isMounted())
        GTEST_SKIP() << drive.reason().toStdString();
    if (!drive.remountReadOnly())
        GTEST_SKIP() << drive.reason().toStdString();
    const QString target = drive.filePath("IMG_0001.CR3");

    // The source lies in the fixture's folder, not on the drive, so only the destination can
    // refuse the write.
    const VerifiedCopy::Failure failure = failureOf([&] { VerifiedCopy::copy(source("bytes"), {target}); });

    EXPECT_EQ(failure.kind(), VerifiedCopy::Failure::Kind::cantWrite);
    EXPECT_EQ(failure.error(), EROFS);
    EXPECT_EQ(failure.url(), target) << "never the hidden temporary";
    EXPECT_FALSE(TestFiles::exists(target));
}

TEST_F(VerifiedCopyTest, KeepsTheLongestNamesWithinTheFileSystemLimit)
{
    // 251 letters and ".CR3" make 255 bytes, the usual limit for one name on Linux. A temporary
    // name that put its prefix before the full name would be too long to create.
    const QString name = QString(251, QLatin1Char('n')) + ".CR3";
    const QByteArray bytes = randomBytes(100);
    VerifiedCopy::copy(source(bytes), {path(name)});
    EXPECT_EQ(contents(path(name)), bytes);
}

TEST(VerifiedCopyHash, ReadsTheFileFromTheMedium)
{
    QTemporaryDir dir;
    const QByteArray bytes = randomBytes(chunk + 3);
    put(dir.filePath("file"), bytes);
    EXPECT_EQ(VerifiedCopy::hashFromDisk(dir.filePath("file")), sha256(bytes));
    put(dir.filePath("empty"), QByteArray());
    // The SHA-256 of no bytes: an empty file has a digest and is not a failure.
    EXPECT_EQ(VerifiedCopy::hashFromDisk(dir.filePath("empty")),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");

    const VerifiedCopy::Failure failure = failureOf([&] { VerifiedCopy::hashFromDisk(dir.filePath("missing")); });
    EXPECT_EQ(failure.kind(), VerifiedCopy::Failure::Kind::cantRead);
    EXPECT_EQ(failure.error(), ENOENT);

    // Installed after the good reads, since it stays until the end of the test. The first chunk
    // still reads, and a digest of that part alone must not be returned.
    VerifiedCopyFaults::Scope faults({.mediumRead = [](std::int64_t offset) { return offset >= chunk ? EIO : 0; }});
    const VerifiedCopy::Failure unreadable = failureOf([&] { VerifiedCopy::hashFromDisk(dir.filePath("file")); });
    EXPECT_EQ(unreadable.kind(), VerifiedCopy::Failure::Kind::cantRead);
    EXPECT_EQ(unreadable.url(), dir.filePath("file"));
    EXPECT_EQ(unreadable.error(), EIO);
}

// A file is what was meant only when every byte on the medium is, however long it is
// against what was meant and wherever in a chunk the bytes differ.
TEST(VerifiedCopyHolds, ComparesTheFileOnTheMediumWithWhatWasMeant)
{
    QTemporaryDir dir;
    const QByteArray meant = randomBytes(chunk + 3);
    // Returns a changed copy and leaves meant as it was. Flipping the lowest bit makes the byte
    // differ whatever its value.
    const auto changedAt = [&](qsizetype at) {
        QByteArray changed = meant;
        changed[at] = char(changed[at] ^ 1);
        return changed;
    };
    const struct
    {
        const char *name;
        QByteArray onDisk;
        bool holds;
    } cases[] = {
        {"the same bytes", meant, true},
        {"a byte changed in the first chunk", changedAt(10), false},
        {"a byte changed in the last chunk", changedAt(chunk + 2), false},
        {"shorter by a byte", meant.first(meant.size() - 1), false},
        {"a byte longer", meant + 'x', false},
        {"one chunk exactly, where more was meant", meant.first(chunk), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        put(dir.filePath("file"), c.onDisk);
        EXPECT_EQ(VerifiedCopy::holdsOnDisk(dir.filePath("file"), meant), c.holds);
    }
    put(dir.filePath("empty"), QByteArray());
    // An empty file holds an empty view, even one with a null pointer.
    EXPECT_TRUE(VerifiedCopy::holdsOnDisk(dir.filePath("empty"), QByteArrayView()));

    // A file that can't be opened throws; false is kept for a file that was read and differs.
    const VerifiedCopy::Failure failure = failureOf([&] { VerifiedCopy::holdsOnDisk(dir.filePath("missing"), meant); });
    EXPECT_EQ(failure.kind(), VerifiedCopy::Failure::Kind::cantRead);
    EXPECT_EQ(failure.error(), ENOENT);
}

TEST(VerifiedCopyFailure, DescribesEachCaseForTheUser)
{
    using VerifiedCopy::Failure;
    // The %1 is part of the file name. A sentence built by filling in the path and then calling
    // arg again would replace it, so it must come out unchanged.
    const QString path = QStringLiteral("/media/card/DCIM/100EOS/IMG_%1.CR3");
    EXPECT_EQ(QString::fromUtf8(Failure::cantRead(path, EIO).what()), "Couldn't read IMG_%1.CR3: Input/output error");
    EXPECT_EQ(QString::fromUtf8(Failure::cantWrite(path, EACCES).what()),
              "Couldn't write " + path + ": Permission denied");
    EXPECT_EQ(Failure::cantWrite(path, EACCES).url(), path);
    // No system call failed in a mismatch, so there is no error code to carry.
    EXPECT_EQ(Failure::mismatch(path).error(), 0);
}

TEST(VerifiedCopyFailure, ToldOfAnotherFileKeepsItsKindAndCode)
{
    using VerifiedCopy::Failure;
    // A failure may arise on a hidden working file while the user knows only the final name. Each
    // row's expected failure is built directly with the shown path.
    const QString hidden = QStringLiteral("/photos/.kv-overwrite-1-IMG_1.CR3");
    const QString shown = QStringLiteral("/photos/IMG_1.CR3");
    const struct
    {
        const char *name;
        Failure failure;
        Failure expected;
    } rows[] = {
        {"cantRead", Failure::cantRead(hidden, EIO), Failure::cantRead(shown, EIO)},
        {"cantWrite", Failure::cantWrite(hidden, ENOSPC), Failure::cantWrite(shown, ENOSPC)},
        {"mismatch", Failure::mismatch(hidden), Failure::mismatch(shown)},
        {"exists", Failure::exists(hidden), Failure::exists(shown)},
    };
    for (const auto &row : rows) {
        const Failure told = row.failure.about(shown);
        EXPECT_EQ(told.kind(), row.expected.kind()) << row.name;
        EXPECT_EQ(told.error(), row.expected.error()) << row.name;
        EXPECT_EQ(told.url(), shown) << row.name;
        // Comparing the text shows that about builds the sentence anew; changing only the path
        // would leave the hidden name in it.
        EXPECT_STREQ(told.what(), row.expected.what()) << row.name;
    }
}

TEST(XXH64, MatchesThePublishedAlgorithm)
{
    EXPECT_EQ(XXH64().finalize(), 0xEF46DB3751D8E999ULL);
    EXPECT_EQ(XXH64::hex(0xEF46DB3751D8E999ULL), "ef46db3751d8e999");
    // Small values are padded with zeros to 16 digits, so every digest has the same length.
    EXPECT_EQ(XXH64::hex(0x1), "0000000000000001");

    const QByteArray text = randomBytes(1000);
    XXH64 piecewise;
    // XXH64 works on stripes of 32 bytes, so single bytes have to be gathered between calls. 1000
    // bytes make 31 stripes and a tail of 8, which tests both the gathering and the tail.
    for (char byte : text)
        piecewise.update(&byte, 1);
    XXH64 whole;
    whole.update(text);
    EXPECT_EQ(piecewise.finalize(), whole.finalize());
    // This is the second finalize on the same object, so it also shows that the first one changed
    // nothing.
    EXPECT_EQ(whole.finalize(), XXH64::hash(text));

    // A copy forks the digest; finalize leaves the state as it was.
    XXH64 fork = whole;
    // Only the fork takes these 4 bytes. If the two shared state, the digest of whole would change
    // with it.
    fork.update("more", 4);
    EXPECT_NE(fork.finalize(), whole.finalize());
    EXPECT_EQ(whole.finalize(), XXH64::hash(text));
}
