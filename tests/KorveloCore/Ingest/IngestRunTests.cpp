#include "tests/KorveloCore/Ingest/IngestRunFixture.h"
#include "tests/KorveloCore/Ingest/SourcePlanPrinting.h"
#include "tests/support/BackupTestMount.h"

#include "KorveloCore/Ingest/Backup/BackupQueue.h"
#include "KorveloCore/Ingest/IngestLog.h"
#include "KorveloCore/Ingest/IngestRunFaults.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Files named by raw bytes, which QFile would take as text.
void writeRawNamed(const QByteArray &path, const QByteArray &bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << path.toStdString();
    EXPECT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
    ::close(fd);
}

QByteArray readRawNamed(const QByteArray &path)
{
    QByteArray bytes(4096, Qt::Uninitialized);
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    const ssize_t got = fd >= 0 ? ::read(fd, bytes.data(), size_t(bytes.size())) : -1;
    if (fd >= 0)
        ::close(fd);
    return got < 0 ? QByteArray() : bytes.left(got);
}

} // namespace

using IngestRunTest = IngestRunFixture;

TEST_F(IngestRunTest, EveryReadableFileArrivesOnceAndOneFailureDoesNotStopTheCard)
{
    runCardWithOneUnreadableFile(24);
}

// A camera or another computer may write names that are not UTF-8. Each such file is read
// by its own bytes, never by the U+FFFD text it shows, which could name nothing or a
// neighbour whose name really holds U+FFFD.
TEST_F(IngestRunTest, CardNamesThatAreNotUtf8AreCopiedByTheirOwnBytes)
{
    const QByteArray folder = QFile::encodeName(card()) + "/DCIM/100TEST/";
    ASSERT_TRUE(QDir().mkpath(card() + "/DCIM/100TEST"));
    const QList<QByteArray> names{"IMG\xff.JPG", "IMG\xef\xbf\xbd.JPG", "IMG\xfe.JPG", "\xff\xfe"};
    // The temporary folder's own clean-up reads names as text and cannot remove these.
    const auto removeNames = qScopeGuard([&] {
        for (const QByteArray &name : names)
            ::unlink((folder + name).constData());
    });
    for (const QByteArray &name : names)
        writeRawNamed(folder + name, "bytes of " + name.toHex());

    const auto plans = plan(settings());
    ASSERT_EQ(plans[0].copies.size(), names.size());
    const auto run = makeRun(plans, settings());
    runToEnd(run);
    EXPECT_EQ(run->progress(0).state, SourceProgress::State::done);
    EXPECT_EQ(run->progress(0).failures, QStringList());

    // Each copy holds its own file's bytes: every file arrived, none twice.
    QStringList targets;
    QList<QByteArray> arrived;
    for (const PlannedCopy &copy : plans[0].copies) {
        EXPECT_TRUE(copy.source.url.contains(QChar::ReplacementCharacter)) << copy.source.url.toStdString();
        targets.append(copy.name);
        arrived.append(readRawNamed(QFile::encodeName(primary() + "/" + copy.name)));
    }
    QList<QByteArray> written;
    for (const QByteArray &name : names)
        written.append("bytes of " + name.toHex());
    std::sort(arrived.begin(), arrived.end());
    std::sort(written.begin(), written.end());
    EXPECT_EQ(arrived, written);
    targets.sort();
    EXPECT_EQ(targets, (QStringList{"Job/IMG\uFFFD-A.JPG", "Job/IMG\uFFFD-B.JPG", "Job/IMG\uFFFD.JPG",
                                    "Job/\uFFFD\uFFFD"}));
}

TEST_F(IngestRunTest, TheSameCardTwiceCopiesNothingTheSecondTime)
{
    const int files = makeCard(10);
    runToEnd(makeRun(plan(settings()), settings()));
    ASSERT_EQ(filesBelow(primary()).size(), files);

    const auto again = plan(settings());
    EXPECT_TRUE(again[0].copies.isEmpty());
    EXPECT_EQ(again[0].alreadyCopied, files);
    const auto run = makeRun(again, settings());
    runToEnd(run);
    EXPECT_EQ(filesBelow(primary()).size(), files);
    EXPECT_EQ(run->progress(0).state, SourceProgress::State::done);
    const QStringList lines = run->logLines();
    EXPECT_EQ(linesStartingWith(lines, "Source " + card() + ": 0 files, " + QString::number(files) +
                                           " already copied earlier")
                  .size(),
              1);
    EXPECT_EQ(linesStartingWith(lines, "Source CARD verified, safe to eject").size(), 1);
}

// A link at a planned name, to a file of the card file's size and time, is no copy of it:
// taking it for one would record as safe a photo whose only copy is wherever the link
// points, for as long as it points there.
TEST_F(IngestRunTest, ALinkAtAPlannedNameIsNeverTakenForTheCopy)
{
    makeCard(1);
    const QString jpeg = card() + "/DCIM/100CANON/IMG_0000.JPG";
    const QString elsewhere = m_temp.filePath("elsewhere/IMG_0000.JPG");
    ASSERT_TRUE(QDir().mkpath(m_temp.filePath("elsewhere")));
    ASSERT_TRUE(QFile::copy(jpeg, elsewhere));
    struct stat cardFile {};
    ASSERT_EQ(::stat(QFile::encodeName(jpeg).constData(), &cardFile), 0);
    const timespec times[2] = {cardFile.st_atim, cardFile.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(elsewhere).constData(), times, 0), 0);
    const QString link = primary() + "/Job/IMG_0000.JPG";
    ASSERT_TRUE(QDir().mkpath(primary() + "/Job"));
    ASSERT_EQ(::symlink(QFile::encodeName(elsewhere).constData(), QFile::encodeName(link).constData()), 0);

    const auto plans = plan(settings());
    const auto run = makeRun(plans, settings());
    runToEnd(run);
    EXPECT_EQ(run->progress(0).state, SourceProgress::State::done);
    for (const PlannedCopy &copy : plans[0].copies) {
        const QString target = primary() + "/" + copy.name;
        EXPECT_FALSE(QFileInfo(target).isSymLink()) << copy.name.toStdString();
        EXPECT_EQ(contents(target), contents(copy.source.url)) << copy.name.toStdString();
        EXPECT_NE(m_ledger->copy(copy.source).value_or(QString()), link);
    }
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), elsewhere) << "the link is left as it was";
}

// A job folder that is a link to elsewhere (the system disk, another job) would take the
// copies wherever it points. The destination itself may be reached through a link: the
// user chose it.
TEST_F(IngestRunTest, NoCopyGoesThroughALinkedFolderBelowTheDestination)
{
    const int files = makeCard(3);
    const QString elsewhere = m_temp.filePath("elsewhere");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_TRUE(QDir().mkpath(primary()));
    ASSERT_TRUE(QFile::link(elsewhere, primary() + "/Job"));
    const QString linkedPrimary = m_temp.filePath("Linked photos");
    ASSERT_TRUE(QFile::link(m_temp.filePath("Backup"), linkedPrimary));
    ASSERT_TRUE(QDir().mkpath(m_temp.filePath("Backup")));
    chosenFolder(linkedPrimary); // the folder it leads to, as a file dialog gives it
    IngestSettings twoDestinations = settings();
    twoDestinations.backup = linkedPrimary;

    const auto plans = plan(twoDestinations);
    const auto run = makeRun(plans, twoDestinations);
    runToEnd(run);
    EXPECT_TRUE(filesBelow(elsewhere).isEmpty());
    EXPECT_TRUE(filesBelow(m_temp.filePath("Backup")).isEmpty()) << "no file is half copied";
    const SourceProgress progress = run->progress(0);
    EXPECT_EQ(progress.state, SourceProgress::State::failed);
    EXPECT_EQ(progress.copied, 0);
    ASSERT_EQ(progress.failures.size(), files);
    EXPECT_TRUE(progress.failures[0].contains(": a folder on its way is a link to another place"))
        << progress.failures[0].toStdString();
    EXPECT_EQ(linesStartingWith(run->logLines(), "FAILED ").size(), files);

    ASSERT_TRUE(QFile::remove(primary() + "/Job"));
    const auto again = makeRun(plan(twoDestinations), twoDestinations);
    runToEnd(again);
    EXPECT_EQ(again->progress(0).state, SourceProgress::State::done);
    EXPECT_EQ(filesBelow(m_temp.filePath("Backup")), filesBelow(primary())) << "through the linked destination";
}

// Each destination is opened once, its mark checked, and every folder and file is made
// through that opened folder: folders on the way to it swapped for links to another
// place in the middle of the run redirect no write, of the primary or of the backup, to
// where the path leads now.
TEST_F(IngestRunTest, FoldersOnTheWaySwappedForLinksMidRunRedirectNothing)
{
    const int files = makeCard(4);
    const QString primaryWay = m_temp.filePath("drives/a");
    const QString backupWay = m_temp.filePath("drives/b");
    IngestSettings twoDestinations = settings();
    twoDestinations.primary = chosenFolder(primaryWay + "/Photos/Wedding");
    twoDestinations.backup = chosenFolder(backupWay + "/Backups/Wedding");
    // What a path would lead to after the swap: folders of the same names, chosen too.
    const QString decoy = m_temp.filePath("decoy");
    chosenFolder(decoy + "/Photos/Wedding");
    chosenFolder(decoy + "/Backups/Wedding");

    std::atomic<int> placed = 0;
    const IngestRunFaults::Scope swapAfterTheFirstCopy({[&](const QString &) {
        if (++placed != 1)
            return;
        for (const QString &way : {primaryWay, backupWay}) {
            EXPECT_TRUE(QFile::rename(way, way + "-moved"));
            EXPECT_TRUE(QFile::link(decoy, way));
        }
    }});
    const auto run = makeRun(plan(twoDestinations), twoDestinations);
    runToEnd(run);

    // Copies go on into the folders opened, or stop, naming the drive as gone: the path no
    // longer leads to them. None is ever written where the path leads now.
    const SourceProgress progress = run->progress(0);
    EXPECT_TRUE(filesBelow(decoy).isEmpty()) << filesBelow(decoy).join(", ").toStdString();
    EXPECT_GE(progress.copied, 1);
    EXPECT_EQ(progress.copied + progress.failures.size(), files);
    for (const QString &failure : progress.failures)
        EXPECT_TRUE(failure.endsWith(": the drive was unplugged")) << failure.toStdString();
    const QStringList onPrimary = filesBelow(primaryWay + "-moved/Photos/Wedding");
    EXPECT_GE(onPrimary.size(), progress.copied);
    EXPECT_EQ(filesBelow(backupWay + "-moved/Backups/Wedding"), onPrimary);
}

// A card that reads "all copied" must not hide a photo the scan passed over for its name.
TEST_F(IngestRunTest, FilesWithHiddenNamesAreNamedAsLeftOnTheCard)
{
    const int files = makeCard(2);
    writeFile(card() + "/DCIM/100CANON/..JPG", 5'000);
    writeFile(card() + "/DCIM/101CANON/.IMG_0002.CR3", 5'000);
    const auto plans = plan(settings());
    ASSERT_EQ(plans[0].copies.size(), files);
    const auto run = makeRun(plans, settings());
    runToEnd(run);

    const SourceProgress progress = run->progress(0);
    EXPECT_EQ(progress.state, SourceProgress::State::done);
    EXPECT_EQ(progress.copied, files);
    EXPECT_EQ(progress.hiddenFiles, (QStringList{"..JPG", ".IMG_0002.CR3"}));
    const QStringList lines = run->logLines();
    const qsizetype started = lines.indexOf("Source " + card() + ": " + QString::number(files) + " files, 0 already copied earlier");
    ASSERT_GE(started, 0) << lines.join('\n').toStdString();
    EXPECT_EQ(lines.value(started + 1), "2 files left on the card: ..JPG, .IMG_0002.CR3 (hidden names)");
    ASSERT_TRUE(m_logFile);
    EXPECT_TRUE(contents(*m_logFile).contains("2 files left on the card: ..JPG, .IMG_0002.CR3 (hidden names)\n"));
}

// A link on the card, to a photo or a folder elsewhere, is never followed: the card must
// not read "safe to eject" while the ingest passed it over.
TEST_F(IngestRunTest, SymbolicLinksAreNamedAsLeftOnTheCard)
{
    const int files = makeCard(2);
    writeFile(m_temp.filePath("elsewhere/IMG_0003.JPG"), 5'000);
    ASSERT_TRUE(QFile::link(m_temp.filePath("elsewhere/IMG_0003.JPG"), card() + "/DCIM/100CANON/IMG_0003.JPG"));
    ASSERT_TRUE(QFile::link(m_temp.filePath("elsewhere"), card() + "/DCIM/102CANON"));
    const auto plans = plan(settings());
    ASSERT_EQ(plans[0].copies.size(), files);
    const auto run = makeRun(plans, settings());
    runToEnd(run);

    const SourceProgress progress = run->progress(0);
    EXPECT_EQ(progress.state, SourceProgress::State::done);
    EXPECT_EQ(progress.hiddenFiles, (QStringList{"IMG_0003.JPG", "102CANON"}));
    const QStringList lines = run->logLines();
    EXPECT_TRUE(lines.contains("2 files left on the card: IMG_0003.JPG, 102CANON (symbolic links)")) << lines.join('\n').toStdString();
    EXPECT_TRUE(linesStartingWith(lines, "Source CARD verified, safe to eject").isEmpty()) << lines.join('\n').toStdString();
}

// A named pipe where a photo would be is neither copied nor read (opening it would wait for a
// writer): the plan leaves it on the card with its kind, and the card must not read "safe
// to eject".
TEST_F(IngestRunTest, NamedPipesAreNamedAsLeftOnTheCard)
{
    const int files = makeCard(2);
    const QString pipe = card() + "/DCIM/100CANON/IMG_0003.JPG";
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0) << std::strerror(errno);
    const auto plans = plan(settings());
    ASSERT_EQ(plans[0].copies.size(), files);
    EXPECT_EQ(plans[0].left, (QList<SourcePlan::Left>{{pipe, "named pipe"}}));
    const auto run = makeRun(plans, settings());
    runToEnd(run);

    const SourceProgress progress = run->progress(0);
    EXPECT_EQ(progress.state, SourceProgress::State::done);
    EXPECT_EQ(progress.copied, files);
    EXPECT_EQ(progress.stayingOnCard(), QStringList{"IMG_0003.JPG"});
    const QStringList lines = run->logLines();
    EXPECT_TRUE(lines.contains("left on the card: IMG_0003.JPG (named pipe)")) << lines.join('\n').toStdString();
    EXPECT_TRUE(linesStartingWith(lines, "Source CARD verified, safe to eject").isEmpty()) << lines.join('\n').toStdString();
}

TEST_F(IngestRunTest, CopyLeftoversOfACrashGoFromTheFoldersItWritesTo)
{
    makeCard(4);
    const auto plans = plan(settings());
    const QString folder = QFileInfo(primary() + "/" + plans[0].copies[0].name).path();
    const QString untouched = m_temp.filePath("Photos elsewhere");
    const QStringList left{".kv-partial-5e1d-IMG_0000.CR3", ".kv-mirror-IMG_0000.xmp"};
    const QStringList kept{".kv-meta-2c4f-IMG_0009.JPG", ".kv-write-2c4f", ".kv-replaced-2c4f-IMG_0009.CR3"};
    for (const QString &name : left + kept) {
        writeFile(folder + "/" + name, 1000);
        writeFile(untouched + "/" + name, 1000);
    }

    runToEnd(makeRun(plans, settings()));
    QStringList expected;
    for (const PlannedCopy &copy : plans[0].copies)
        expected.append(copy.name);
    for (const QString &name : kept)
        expected.append(QDir(primary()).relativeFilePath(folder + "/" + name));
    expected.sort();
    EXPECT_EQ(filesBelow(primary()), expected);
    EXPECT_EQ(filesBelow(untouched).size(), left.size() + kept.size()) << "only the folders it writes to";
}

TEST_F(IngestRunTest, APulledCardLeavesNoHalfFileAndNamesWhatDidNotArrive)
{
    const int files = makeCard(40);
    const auto plans = plan(settings());
    const auto run = makeRun(plans, settings());
    std::atomic<int> verified = 0;
    run->onVerified = [&](const PlannedCopy &, const QString &) {
        if (++verified == 3)
            QDir().rename(card(), card() + "-pulled"); // gone at once, as a card is
    };
    runToEnd(run);

    const SourceProgress progress = run->progress(0);
    EXPECT_TRUE(progress.removed);
    EXPECT_EQ(progress.state, SourceProgress::State::failed);
    EXPECT_TRUE(progress.failures.isEmpty());
    EXPECT_LT(progress.copied, files);
    // Whatever is under a final name is a whole, verified copy; nothing else is there.
    EXPECT_EQ(filesBelow(primary()).size(), progress.copied);
    for (const QString &name : filesBelow(primary()))
        EXPECT_FALSE(QFileInfo(name).fileName().startsWith('.')) << name.toStdString();

    const QStringList lines = run->logLines();
    EXPECT_EQ(linesStartingWith(lines, QStringLiteral("Source CARD was removed after %1 of %2 files")
                                           .arg(progress.copied)
                                           .arg(files))
                  .size(),
              1);
    EXPECT_EQ(linesStartingWith(lines, "NOT copied ").size(), files - progress.copied);
    EXPECT_TRUE(linesStartingWith(lines, "FAILED ").isEmpty());
}

TEST_F(IngestRunTest, WithABackupQueueTheCardWaitsForItsBackups)
{
    makeCard(3);
    IngestSettings twoDrives = settings();
    twoDrives.backup = chosenFolder(m_temp.filePath("Backup"));
    const auto plans = plan(twoDrives);
    const auto queue = BackupQueue::create(m_temp.filePath("journal.txt"));
    queue->schedule(true);
    const auto run = makeRun(plans, twoDrives);
    run->backupQueue = queue;
    QList<SourceProgress::State> states;
    run->onProgress = [&](int, const SourceProgress &progress) { states.append(progress.state); };
    runToEnd(run);
    ASSERT_TRUE(Wait::until([&] { return run->progress(0).state == SourceProgress::State::done; }));

    const SourceProgress progress = run->progress(0);
    EXPECT_EQ(progress.backupTotal, plans[0].copies.size());
    EXPECT_EQ(progress.backupDone, plans[0].copies.size());
    EXPECT_EQ(filesBelow(m_temp.filePath("Backup")), filesBelow(primary()));
    EXPECT_TRUE(states.contains(SourceProgress::State::backingUp) || states.contains(SourceProgress::State::done));
    EXPECT_TRUE(Wait::until([&] { return !states.isEmpty() && states.last() == SourceProgress::State::done; }));
}

// A backup drive mounted at an ordinary folder (an fstab line, no desktop's /media),
// used by one run and unplugged before the next.
TEST_F(IngestRunTest, ABackupDriveUnpluggedSinceTheLastRunIsNotConnectedAndGetsNothing)
{
    const QString mountPoint = m_temp.filePath("srv/backup");
    std::optional<BackupTestMount> drive = BackupTestMount::mount(mountPoint, QStringLiteral("128m"));
    if (!drive)
        GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
    IngestSettings twoDrives = settings();
    twoDrives.backup = chosenFolder(mountPoint + "/Jobs");
    runToEnd(makeRun({}, twoDrives));
    ASSERT_TRUE(drive->unmount());

    makeCard(3);
    const auto plans = plan(twoDrives);
    const auto queue = BackupQueue::create(m_temp.filePath("journal.txt"));
    const auto run = makeRun(plans, twoDrives);
    run->backupQueue = queue;
    runToEnd(run);
    queue->waitUntilIdle();

    EXPECT_EQ(linesStartingWith(run->logLines(), IngestLog::backupDriveNotConnected()).size(), 1);
    EXPECT_EQ(linesStartingWith(run->logLines(), QStringLiteral("Waiting for \"Jobs\": %1/Jobs is not there, so its "
                                                                  "drive is not plugged in").arg(mountPoint)).size(), 1);
    EXPECT_TRUE(QDir(mountPoint).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty())
        << "written into the unplugged drive's mount point";
    const BackupQueue::DriveState state = queue->state(*twoDrives.backup);
    EXPECT_FALSE(state.connected);
    EXPECT_EQ(state.photos + state.changes, plans[0].copies.size()) << "every backup waits for the drive";
    EXPECT_EQ(filesBelow(primary()).size(), plans[0].copies.size());
}

// A primary drive that turned read-only before the run, or was pulled during it: every
// file that did not arrive says why in the drive's terms, never "No such file or directory".
TEST_F(IngestRunTest, APrimaryDriveThatStopsTakingFilesIsNamedAsTheCauseOfEachFailure)
{
    struct Trouble
    {
        const char *name;
        bool beforeTheRun;
        QString cause;
    };
    const Trouble troubles[] = {
        {"readOnly", true, QStringLiteral("Read-only file system")},
        {"pulled", false, QStringLiteral("the drive was unplugged")},
    };
    const int files = makeCard(12);
    for (const Trouble &trouble : troubles) {
        SCOPED_TRACE(trouble.name);
        const QString mountPoint = m_temp.filePath(QStringLiteral("drives/") + QLatin1String(trouble.name));
        std::optional<BackupTestMount> drive = BackupTestMount::mount(mountPoint, QStringLiteral("128m"));
        if (!drive)
            GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
        IngestSettings onDrive = settings();
        onDrive.primary = chosenFolder(mountPoint + QStringLiteral("/Photos"));
        const auto run = makeRun(plan(onDrive), onDrive);
        std::atomic<int> verified = 0;
        if (trouble.beforeTheRun)
            ASSERT_TRUE(drive->remountReadOnly());
        else
            run->onVerified = [&](const PlannedCopy &, const QString &) {
                if (++verified == 3)
                    drive->unmount();
            };
        runToEnd(run);

        const SourceProgress progress = run->progress(0);
        EXPECT_EQ(progress.failures.size(), files - progress.copied);
        EXPECT_GT(progress.failures.size(), 0);
        for (const QString &failure : progress.failures)
            EXPECT_TRUE(failure.endsWith(QStringLiteral(": ") + trouble.cause)) << failure.toStdString();
    }
}

TEST_F(IngestRunTest, ARunWithoutPlansStillLogsAndFinishes)
{
    const auto run = makeRun({}, settings());
    runToEnd(run);
    const QStringList lines = run->logLines();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith("Ingest "));
    EXPECT_EQ(lines[1], "Destination: " + primary());
    EXPECT_TRUE(lines[2].startsWith("Finished "));
}

TEST_F(IngestRunTest, ACancelledCardIsStoppedAndNotComplete)
{
    makeCard(4);
    const auto run = makeRun(plan(settings()), settings());
    run->cancel();
    runToEnd(run);
    const SourceProgress progress = run->progress(0);
    EXPECT_TRUE(progress.stopped);
    EXPECT_EQ(progress.state, SourceProgress::State::failed);
    EXPECT_EQ(progress.copied, 0);
    EXPECT_TRUE(filesBelow(primary()).isEmpty());
    EXPECT_EQ(linesStartingWith(run->logLines(), "Source CARD NOT complete").size(), 1);
}
