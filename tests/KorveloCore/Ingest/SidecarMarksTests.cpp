/*
 * Each test lays a card file and its copy in a temporary folder, runs SidecarMarks over the copy,
 * and then reads the sidecar, the ledger and the queue back to see what happened. The fixture's
 * folders, backup queue and ledger are made anew for each test, and every run that marks() builds
 * shares that queue and ledger. The order is copied(), then any sidecar or ledger entry that
 * should be there beforehand, then mark(). An empty result from mark() means there is nothing to
 * report, while a string is the problem line for that file.
 */
#include "KorveloCore/Ingest/SidecarMarks.h"

#include "KorveloCore/Ingest/Backup/BackupQueue.h"
#include "KorveloCore/Ingest/Planning/IngestLedger.h"
#include "KorveloCore/Metadata/XMP.h"
#include "KorveloCore/Photos/ColorClasses.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TestFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using TestFiles::contents;
using TestFiles::put;

namespace {

const QDateTime capturedAt(QDate(2024, 6, 14), QTime(10, 0));

// Cards and destinations in one temporary folder; a held backup queue keeps every
// sidecar job it is given pending, to be looked at.
class SidecarMarksTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The canonical path has no symbolic links left in it, so paths built from it have one
        // spelling even where the temporary folder is reached through a link.
        m_base = QDir(m_dir.path()).canonicalPath();
        QDir().mkpath(card());
        QDir().mkpath(dest());
        m_queue = BackupQueue::create(m_base + "/Pending backups.txt");
        m_queue->hold();
        m_ledger = std::make_shared<IngestLedger>(m_base + "/Ingest ledger.txt");
    }
    // A held queue keeps its jobs pending, so the release has to come before the wait. Both happen
    // before the members are destroyed, while the temporary folder still exists for the jobs to
    // work in.
    void TearDown() override { m_queue->release(); m_queue->waitUntilIdle(); }

    QString card() const { return m_base + "/Card/DCIM/100NCD"; }
    QString dest() const { return m_base + "/Dest/Day 1"; }
    // SetUp does not create this folder: the tests only compare the target paths of jobs below it.
    QString backup() const { return m_base + "/Backup"; }

    SidecarMarks marks(const QHash<QString, QDateTime> &fixes = {}, const QSet<QString> &rawBases = {})
    {
        // The destination root is Dest and not Dest/Day 1, matching the planned names, which carry
        // the "Day 1/" part themselves.
        return SidecarMarks({fixes, rawBases, m_base + "/Dest", backup(), m_queue, m_ledger});
    }

    // A card file and its verified copy, the copy dated as the card file.
    PlannedCopy copied(const QString &name, bool locked, quint16 stars = 0)
    {
        // The stars reach only a .NEF; for any other name the argument is ignored.
        const QString file = name.endsWith(".NEF") ? Fixtures::writeRatedRaw(card(), name, stars)
                                                   : Fixtures::writeJpeg(card(), name);
        // QFile::copy does not overwrite, so a test that uses a name twice must remove the earlier
        // copy first.
        QFile::copy(file, dest() + "/" + name);
        SourceFile source{file, QFileInfo(file).size(), capturedAt, capturedAt, "NIKON Z 9", "3012345", locked};
        QFile(dest() + "/" + name).setFileTime(capturedAt, QFileDevice::FileModificationTime);
        return PlannedCopy{source, "Day 1/" + name, std::nullopt};
    }

    // Only the last extension is replaced, so DSC_0002.NEF and DSC_0002.JPG share the sidecar
    // DSC_0002.XMP.
    QString sidecarOf(const QString &name) const { return dest() + "/" + QFileInfo(name).completeBaseName() + ".XMP"; }
    XMP::Fields fields(const QString &name) const { return XMP::readFile(sidecarOf(name), ColorClasses::current()); }

    QTemporaryDir m_dir;
    QString m_base;
    std::shared_ptr<BackupQueue> m_queue;
    std::shared_ptr<IngestLedger> m_ledger;
};

} // namespace

TEST_F(SidecarMarksTest, starsAndLocksLandAndAreBackedUpWhileUnmarkedFilesAreLeftAlone)
{
    const PlannedCopy rated = copied("DSC_0001.NEF", false, 3);
    const PlannedCopy lockedRaw = copied("DSC_0002.NEF", true);
    const PlannedCopy pairedJpeg = copied("DSC_0002.JPG", true);
    const PlannedCopy lonelyJpeg = copied("DSC_0003.JPG", true);
    const PlannedCopy plain = copied("DSC_0004.NEF", false, 0);
    // Only DSC_0002 is given as having a RAW, which makes its JPEG half of a pair while
    // DSC_0003.JPG stands alone.
    SidecarMarks run = marks({}, {SidecarMarks::rawBase(lockedRaw.source.url)});
    const auto mark = [&](const PlannedCopy &copy) {
        EXPECT_EQ(run.mark(copy, {dest() + "/" + QFileInfo(copy.name).fileName()}), std::nullopt) << copy.name.toStdString();
    };
    // The JPEG of a locked pair leaves the lock to its RAW: nothing is written for it.
    mark(pairedJpeg);
    // This must be checked before the RAW is marked, because the RAW's lock goes into the same
    // DSC_0002.XMP.
    EXPECT_FALSE(QFileInfo::exists(sidecarOf("DSC_0002.JPG")));
    for (const PlannedCopy &copy : {rated, lockedRaw, lonelyJpeg, plain})
        mark(copy);

    EXPECT_EQ(fields("DSC_0001.NEF").rating, 3);
    EXPECT_FALSE(XMP::isLocked(QString::fromUtf8(contents(sidecarOf("DSC_0001.NEF")))));
    EXPECT_TRUE(XMP::isLocked(QString::fromUtf8(contents(sidecarOf("DSC_0002.NEF")))));
    EXPECT_TRUE(fields("DSC_0002.NEF").tagged);
    // A locked JPEG on its own is locked and tagged itself.
    EXPECT_TRUE(XMP::isLocked(QString::fromUtf8(contents(sidecarOf("DSC_0003.JPG")))));
    EXPECT_TRUE(fields("DSC_0003.JPG").tagged);
    // With neither stars nor a lock there is nothing to say, so not even an empty sidecar appears.
    EXPECT_FALSE(QFileInfo::exists(sidecarOf("DSC_0004.NEF")));

    // A job is looked up by its target, which repeats the copy's folder below the backup root.
    for (const char *name : {"DSC_0001.XMP", "DSC_0002.XMP", "DSC_0003.XMP"})
        EXPECT_TRUE(m_queue->hasJob(backup() + "/Day 1/" + name)) << name;
    EXPECT_FALSE(m_queue->hasJob(backup() + "/Day 1/DSC_0004.XMP"));
}

TEST_F(SidecarMarksTest, starsAlreadyInTheSidecarAreKept)
{
    const PlannedCopy rated = copied("DSC_0001.NEF", false, 3);
    // The RAW says 3 stars and the sidecar 2; the 2 must survive the run.
    put(sidecarOf("DSC_0001.NEF"), Fixtures::xmpPacket({.rating = 2}));
    EXPECT_EQ(marks().mark(rated, {dest() + "/DSC_0001.NEF"}), std::nullopt);
    EXPECT_EQ(fields("DSC_0001.NEF").rating, 2);
}

TEST_F(SidecarMarksTest, aSidecarThatIsNotXmpIsLeftUntouchedAndGivesOneProblemLine)
{
    struct Row
    {
        const char *name;
        QByteArray sidecar;
    } rows[] = {{"not XML", "written by a camera, not XML"}, {"not UTF-8", "<x:xmpmeta>\xff\xfe</x:xmpmeta>"}};
    for (const Row &row : rows) {
        // The file has both stars and a lock, so two marks meet the unreadable sidecar, yet only
        // one problem line may come back.
        const PlannedCopy rated = copied("DSC_0001.NEF", true, 4);
        put(sidecarOf("DSC_0001.NEF"), row.sidecar);
        const std::optional<QString> problem = marks().mark(rated, {dest() + "/DSC_0001.NEF"});
        ASSERT_TRUE(problem) << row.name;
        EXPECT_TRUE(problem->startsWith("DSC_0001.NEF: ")) << problem->toStdString();
        EXPECT_FALSE(problem->contains("sidecar has no stars")) << "one line per file, the write's own";
        EXPECT_EQ(contents(sidecarOf("DSC_0001.NEF")), row.sidecar) << row.name;
        // Without this the next row's copy would be refused, as the name would already be taken.
        QFile::remove(dest() + "/DSC_0001.NEF");
        QFile::remove(card() + "/DSC_0001.NEF");
    }
}

TEST_F(SidecarMarksTest, aClockFixDatesTheSidecarAndTheCopyWhichTheLedgerStillKnows)
{
    const PlannedCopy copy = copied("DSC_0001.NEF", false);
    const QString primary = dest() + "/DSC_0001.NEF";
    // As the run records it: with the digest of the bytes it verified.
    const QString digest = QString::fromLatin1(QCryptographicHash::hash(contents(primary), QCryptographicHash::Sha256).toHex());
    // The entry is made before the run, since the clock fix changes the date of a copy the ledger
    // already holds.
    m_ledger->record(copy.source, digest, primary);
    // 3725 seconds are 1 h 2 min 5 s, so 10:00:00 becomes 11:02:05, and the 340 ms show up as .34
    // in the sidecar.
    const QDateTime fixed = capturedAt.addSecs(3725).addMSecs(340);
    EXPECT_EQ(marks({{copy.source.url, fixed}}).mark(copy, {primary}), std::nullopt);

    EXPECT_TRUE(contents(sidecarOf("DSC_0001.NEF")).contains("2024-06-14T11:02:05.34"));
    EXPECT_EQ(QFileInfo(primary).lastModified(), fixed);
    // A second ledger is opened from the file, so the answer comes from what was stored and not
    // from the memory of m_ledger.
    EXPECT_EQ(IngestLedger(m_base + "/Ingest ledger.txt").copy(copy.source), primary);
    EXPECT_FALSE(IngestLedger(m_base + "/Ingest ledger.txt").copiedButMissing(copy.source));
}
