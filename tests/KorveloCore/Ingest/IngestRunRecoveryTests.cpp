// What a run does with the traces an earlier run left when it ended part-way: copies the
// ledger vouches for whose backups are missing, and backups still pending in the journal.
#include "tests/KorveloCore/Ingest/IngestRunFixture.h"

#include "KorveloCore/Ingest/Backup/BackupQueue.h"
#include "KorveloCore/VerifiedCopy/VerifiedCopy.h"

namespace {

class IngestRunRecovery : public IngestRunFixture
{
protected:
    IngestRunRecovery() { chosenFolder(backup()); }

    IngestSettings twoDrives() const
    {
        IngestSettings both = settings();
        both.backup = backup();
        return both;
    }

    QString backup() const { return m_temp.filePath("Backup"); }
    QString journal() const { return m_temp.filePath("support/Pending backups.txt"); }

    // A new launch: the ledger and the backup queue read again from their files.
    std::shared_ptr<IngestRun> relaunchedRun(const std::shared_ptr<BackupQueue> &queue)
    {
        m_ledger = std::make_shared<IngestLedger>(m_ledger->url());
        const auto run = makeRun(plan(twoDrives()), twoDrives());
        run->backupQueue = queue;
        return run;
    }

    void expectEveryFileOnBothDrives(int files)
    {
        const QStringList onPrimary = filesBelow(primary());
        EXPECT_EQ(onPrimary.size(), files);
        EXPECT_EQ(filesBelow(backup()), onPrimary);
        for (const QString &name : onPrimary)
            EXPECT_EQ(contents(backup() + "/" + name), contents(primary() + "/" + name)) << name.toStdString();
    }
};

} // namespace

namespace {

// Whether the run hands its backups to a backup queue, or writes them itself.
enum class Backups { queued, written };

class IngestRunMissingBackups : public IngestRunRecovery, public testing::WithParamInterface<Backups>
{
};

} // namespace

// The ledger holds every file, the backup drive none and the journal no job: the state a
// crash between the ledger line and the backup job leaves. With a backup queue or
// without, the next run of the card makes them.
TEST_P(IngestRunMissingBackups, CopiesTheLedgerVouchesForGetTheirMissingBackups)
{
    const int files = makeCard(6);
    runToEnd(makeRun(plan(settings()), settings()));
    ASSERT_EQ(filesBelow(primary()).size(), files);

    std::shared_ptr<BackupQueue> queue;
    if (GetParam() == Backups::queued) {
        queue = BackupQueue::create(journal());
        queue->schedule(true);
    }
    const auto run = relaunchedRun(queue);
    runToEnd(run);
    ASSERT_TRUE(Wait::until([&] { return run->progress(0).state != SourceProgress::State::backingUp; }));

    const SourceProgress progress = run->progress(0);
    EXPECT_EQ(progress.state, SourceProgress::State::done);
    EXPECT_EQ(progress.copied, 0);
    EXPECT_EQ(progress.backupTotal, files);
    EXPECT_EQ(progress.backupDone, files);
    expectEveryFileOnBothDrives(files);
}

INSTANTIATE_TEST_SUITE_P(Backups, IngestRunMissingBackups, testing::Values(Backups::queued, Backups::written),
                         [](const testing::TestParamInfo<Backups> &info) {
                             return info.param == Backups::queued ? "Queued" : "WrittenByTheRun";
                         });

// Jobs journalled by a run that ended before they were copied: the next run of the card
// queues nothing twice and is done only once they have been copied.
TEST_F(IngestRunRecovery, ACardWaitsForTheBackupsAnEarlierRunLeftPending)
{
    const int files = makeCard(6);
    {
        const auto held = BackupQueue::create(journal());
        held->hold();
        const auto first = makeRun(plan(twoDrives()), twoDrives());
        first->backupQueue = held;
        runToEnd(first);
        EXPECT_EQ(first->progress(0).state, SourceProgress::State::backingUp);
    }
    EXPECT_TRUE(filesBelow(backup()).isEmpty());

    const auto queue = BackupQueue::create(journal());
    const auto run = relaunchedRun(queue);
    runToEnd(run);
    EXPECT_EQ(run->progress(0).state, SourceProgress::State::backingUp);
    EXPECT_EQ(run->progress(0).backupTotal, files);

    queue->schedule(true);
    ASSERT_TRUE(Wait::until([&] { return run->progress(0).state != SourceProgress::State::backingUp; }));
    EXPECT_EQ(run->progress(0).state, SourceProgress::State::done);
    EXPECT_EQ(run->progress(0).backupDone, files);
    expectEveryFileOnBothDrives(files);
}

// A journal that refuses the jobs (its folder is a file): the log promises no backup and
// the card fails, even though the jobs still copy in this session.
TEST_F(IngestRunRecovery, BackupsTheJournalRefusedAreFailedBackups)
{
    const int files = makeCard(3);
    writeFile(m_temp.filePath("blocked"), 4);
    const auto queue = BackupQueue::create(m_temp.filePath("blocked/Pending backups.txt"));
    queue->schedule(true);
    const auto run = makeRun(plan(twoDrives()), twoDrives());
    run->backupQueue = queue;
    runToEnd(run);
    queue->waitUntilIdle();

    const SourceProgress progress = run->progress(0);
    EXPECT_EQ(progress.state, SourceProgress::State::failed);
    EXPECT_EQ(progress.copied, files);
    EXPECT_EQ(progress.backupTotal, files);
    ASSERT_EQ(progress.backupFailures.size(), files);
    EXPECT_TRUE(progress.backupFailures[0].startsWith("Backup of ")) << progress.backupFailures[0].toStdString();
    const QStringList lines = run->logLines();
    EXPECT_EQ(linesStartingWith(lines, "FAILED Backup of ").size(), files);
    EXPECT_EQ(linesStartingWith(lines, "Source CARD NOT complete").size(), 1);
}

// Copies a crash placed under their planned names before the ledger recorded them: one
// holding the card file's bytes counts as copied and is recorded, never copied again
// under a second name; one of the same size and time but other bytes is refused.
TEST_F(IngestRunRecovery, CopiesInPlaceButUnrecordedAreRecognisedByTheirBytes)
{
    const int files = makeCard(6);
    const QList<PlannedCopy> planned = plan(twoDrives())[0].copies;
    ASSERT_GE(planned.size(), 3);
    const auto place = [&](const PlannedCopy &copy, const QString &root) {
        QDir().mkpath(QFileInfo(root + "/" + copy.name).path());
        VerifiedCopy::copy(copy.source.url, {root + "/" + copy.name});
    };
    place(planned[0], primary());
    place(planned[1], primary());
    place(planned[1], backup());
    // Same size and time, other bytes: a different photo that only looks like the copy.
    const PlannedCopy &impostor = planned[2];
    place(impostor, primary());
    QFile other(primary() + "/" + impostor.name);
    ASSERT_TRUE(other.open(QIODevice::ReadWrite));
    other.write("not the card's bytes");
    other.flush();
    ASSERT_TRUE(other.setFileTime(impostor.source.modified, QFileDevice::FileModificationTime));
    other.close();

    const auto queue = BackupQueue::create(journal());
    queue->schedule(true);
    const auto run = relaunchedRun(queue);
    const QList<PlannedCopy> again = plan(twoDrives())[0].copies;
    ASSERT_EQ(again.size(), files);
    for (qsizetype i = 0; i < again.size(); ++i)
        EXPECT_EQ(again[i].name, planned[i].name); // no second name beside a placed copy
    runToEnd(run);
    ASSERT_TRUE(Wait::until([&] {
        const SourceProgress now = run->progress(0);
        return now.backupDone + now.backupFailures.size() == now.backupTotal;
    }));

    const SourceProgress progress = run->progress(0);
    EXPECT_EQ(progress.state, SourceProgress::State::failed);
    EXPECT_EQ(progress.backupTotal, files - 1);
    EXPECT_EQ(progress.copied, files - 1);
    ASSERT_EQ(progress.failures.size(), 1);
    EXPECT_TRUE(progress.failures[0].startsWith(QFileInfo(impostor.source.url).fileName() + ": "));
    EXPECT_EQ(contents(primary() + "/" + impostor.name).left(20), "not the card's bytes");
    EXPECT_TRUE(progress.backupFailures.isEmpty());
    EXPECT_EQ(filesBelow(primary()).size(), files);
    for (const PlannedCopy &copy : planned) {
        if (copy.name == impostor.name)
            continue;
        EXPECT_EQ(contents(primary() + "/" + copy.name), contents(copy.source.url)) << copy.name.toStdString();
        EXPECT_EQ(contents(backup() + "/" + copy.name), contents(copy.source.url)) << copy.name.toStdString();
        EXPECT_TRUE(IngestLedger(m_ledger->url()).contains(copy.source)) << copy.name.toStdString();
    }
}

// A crash after part of a shot was recorded: the rest of the shot keeps the name its
// recorded files got, rather than a name of its own that may be free for it alone.
TEST_F(IngestRunRecovery, TheRestOfAShotACrashCutShortKeepsItsName)
{
    makeCard(6); // IMG_0002 in both camera folders; the second has a sidecar
    const QList<PlannedCopy> planned = plan(settings())[0].copies;
    QList<PlannedCopy> shot;
    for (const PlannedCopy &copy : planned) {
        if (copy.source.url.contains("101CANON/IMG_0002."))
            shot.append(copy);
    }
    ASSERT_EQ(shot.size(), 3);
    ASSERT_TRUE(shot[0].name.endsWith("IMG_0002-A.CR3")) << shot[0].name.toStdString();
    for (const PlannedCopy &copy : shot.first(2)) {
        QDir().mkpath(QFileInfo(primary() + "/" + copy.name).path());
        m_ledger->record(copy.source, VerifiedCopy::copy(copy.source.url, {primary() + "/" + copy.name}),
                         primary() + "/" + copy.name);
    }

    const QList<PlannedCopy> again = plan(settings())[0].copies;
    ASSERT_EQ(again.size(), planned.size() - 2);
    for (const PlannedCopy &copy : again) {
        if (copy.source.url == shot[2].source.url) {
            EXPECT_EQ(copy.name, shot[2].name);
        }
    }
}

// What the plan makes of a file already at a card file's planned name: only one that looks
// like its copy to the 10 ms keeps the name (the run then proves the bytes); another photo
// of the same name and size taken a second apart is no copy of it.
TEST_F(IngestRunRecovery, OnlyAFileThatLooksLikeTheCopyKeepsThePlannedName)
{
    struct Row
    {
        const char *name;
        bool sameBytes;
        bool longer;
        int millisecondsLater;
        bool keepsName;
    };
    const Row rows[] = {
        {"the copy itself", true, false, 0, true},
        {"other bytes at the same time", false, false, 0, true},
        {"other bytes a second later", false, false, 1000, false},
        {"one byte longer", true, true, 0, false},
    };
    makeCard(1);
    const PlannedCopy first = plan(settings())[0].copies.first();
    const QString target = primary() + "/" + first.name;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QDir().mkpath(QFileInfo(target).path());
        QFile::remove(target);
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray bytes = contents(first.source.url);
        if (!row.sameBytes)
            bytes.fill('x');
        if (row.longer)
            bytes.append('x');
        file.write(bytes);
        file.flush();
        ASSERT_TRUE(file.setFileTime(first.source.modified.addMSecs(row.millisecondsLater),
                                     QFileDevice::FileModificationTime));
        file.close();
        const QString planned = plan(settings())[0].copies.first().name;
        EXPECT_EQ(planned == first.name, row.keepsName) << planned.toStdString();
    }
}
