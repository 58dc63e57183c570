/*
 * These tests drive the ingest model through complete runs and check how copying, the shared
 * backup queue, sequence numbers and the final report fit together. A model is given a destination
 * or project, reads and plans its sources, and is then started, either by a request or by emitting
 * the start signal directly. During a run with a shared queue, that queue is held, so backups are
 * written only after the copying has ended and the hold is given back. Tests that look at backups
 * therefore wait for the queue to become idle after the run. The others make a run go wrong or
 * leave files behind, and check that it still ends and says why.
 */
#include "tests/Korvelo/IngestModel/RunFixture.h"

#include "Korvelo/IngestWindow/Shared/FooterText.h"
#include "KorveloCore/Ingest/IngestRun.h"
#include "tests/support/ChosenFolder.h"
#include "tests/support/MixedCard.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TmpfsMount.h"

#include <QDirIterator>
#include <QRegularExpression>

#include <tuple>

#include <sys/stat.h>

namespace {

class IngestModelRun : public RunFixture
{
protected:
    // Every file below `folder`, relative to it, sorted.
    static QStringList filesBelow(const QString &folder)
    {
        QStringList files;
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(QDir(folder).relativeFilePath(it.next()));
        files.sort();
        return files;
    }
};

} // namespace

TEST_F(IngestModelRun, twoCardsAreCopiedVerifiedAndBackedUpOnceTheRunHasEnded)
{
    // The backup drive is much larger than the cards because it receives the photos of both.
    TmpfsMount first(16'000'000), second(16'000'000), backup(256'000'000);
    if (!first.isMounted() || !backup.isMounted() || !second.isMounted())
        GTEST_SKIP() << first.reason().toStdString();
    fillCard(first.path(), 60);
    // The third argument shifts the second card's photos by 60, so the two cards hold 120
    // different photos rather than the same 60 twice.
    fillCard(second.path(), 60, 60);
    IngestModel model;
    folderIngest(model, m_base + "/Dest", backup.path());
    ASSERT_TRUE(readAndPlanned(model, {first.path(), second.path()}));
    ASSERT_EQ(model.newFiles(), 120);
    ASSERT_TRUE(model.blockers().isEmpty()) << model.blockers().join('\n').toStdString();

    // Checked the moment the run begins, before the cards' threads copy anything.
    std::optional<QString> seqnAtStart;
    bool heldAtStart = false;
    QObject::connect(&model, &IngestModel::runningChanged, &model, [&] {
        // The signal also comes when the run stops; the empty optional lets the first start alone
        // be recorded.
        if (model.isRunning() && !seqnAtStart) {
            seqnAtStart = SequenceNumber::current().text();
            heldAtStart = m_queue->isHeld();
        }
    });
    // No backup may be written while the cards are still copying.
    bool backupDuringRun = false;
    // The change signal of the sources serves as a tick during copying: at each one the backup
    // drive must still be empty.
    QObject::connect(&model, &IngestModel::sourcesChanged, &model, [&] {
        if (model.isRunning() && !filesBelow(backup.path()).isEmpty())
            backupDuringRun = true;
    });
    model.requestStart();
    ASSERT_TRUE(finished(model));
    // The numbers for all 120 photos are taken as the run starts, so from 0001 the next free
    // number is already 0121 before the cards are copied.
    EXPECT_EQ(seqnAtStart, "0121");
    EXPECT_TRUE(heldAtStart);
    EXPECT_FALSE(backupDuringRun);
    EXPECT_FALSE(m_queue->isHeld());
    EXPECT_FALSE(model.isRunning());
    EXPECT_FALSE(model.logURL().isEmpty());

    // The hold has been given back, but the queued backups still need time; the files are compared
    // only after they are done.
    m_queue->waitUntilIdle();
    const QStringList copies = filesBelow(m_base + "/Dest");
    ASSERT_EQ(copies.size(), 120);
    EXPECT_EQ(filesBelow(backup.path()), copies);
    for (const IngestSource &source : model.sources()) {
        ASSERT_TRUE(source.progress);
        EXPECT_EQ(source.progress->copied, 60);
        EXPECT_TRUE(source.progress->failures.isEmpty());
    }
    for (const QString &copy : copies)
        EXPECT_EQ(TestFiles::contents(m_base + "/Dest/" + copy), TestFiles::contents(backup.path() + '/' + copy));
}

// The hold has to be counted per run: the end of one run must not release a queue that the other
// still needs.
TEST_F(IngestModelRun, twoWindowsOnOneQueueKeepItHeldUntilBothRunsHaveEnded)
{
    IngestModel first, second;
    for (IngestModel *model : {&first, &second}) {
        const QString name = model == &first ? "A" : "B";
        folderIngest(*model, m_base + "/Dest" + name, m_base + "/Backup" + name);
        // With renaming on, the first start would take numbers that the second plan also uses, and
        // the second start would be put off for a new plan. Without it both runs can begin at
        // once.
        model->options().setPmRename(false);
        ASSERT_TRUE(readAndPlanned(*model, {fillCard(m_base + "/Card" + name, 8)}));
        ASSERT_TRUE(model->blockers().isEmpty()) << model->blockers().join('\n').toStdString();
    }
    // Whichever ends first, the other is still copying then: the queue must stay held.
    int heldAtFirstEnd = -1;
    for (IngestModel *model : {&first, &second}) {
        IngestModel *other = model == &first ? &second : &first;
        // The two model pointers are captured by value, because they belong to one pass of the
        // loop and the handler runs later.
        QObject::connect(model, &IngestModel::finishedChanged, model, [&, model, other] {
            if (model->isFinished() && other->isRunning() && heldAtFirstEnd < 0)
                heldAtFirstEnd = m_queue->isHeld();
        });
    }
    // Emitting the signal starts the run directly, so both models are running before the event
    // loop turns again and either can finish.
    emit first.startNow();
    emit second.startNow();
    ASSERT_TRUE(first.isRunning() && second.isRunning());
    ASSERT_TRUE(finished(first) && finished(second));
    EXPECT_EQ(heldAtFirstEnd, 1);
    EXPECT_FALSE(m_queue->isHeld());
    m_queue->waitUntilIdle();
    EXPECT_EQ(filesBelow(m_base + "/BackupA"), filesBelow(m_base + "/DestA"));
    EXPECT_EQ(filesBelow(m_base + "/BackupB").size(), 8);
}

// The hold must not depend on the model that started the run, since a closed window destroys it
// while files are still being copied.
TEST_F(IngestModelRun, aWindowClosedMidRunStillGivesBackItsHoldWhenTheRunEnds)
{
    // Kept on the heap so the test can destroy it in the middle of the run.
    auto model = std::make_unique<IngestModel>();
    folderIngest(*model, m_base + "/Dest", m_base + "/Backup");
    ASSERT_TRUE(readAndPlanned(*model, {fillCard(m_base + "/Card", 8)}));
    emit model->startNow();
    ASSERT_TRUE(model->isRunning());
    ASSERT_TRUE(m_queue->isHeld());
    model.reset();
    // There is no model left to ask whether the run has finished, so the queue's hold is watched
    // instead.
    EXPECT_TRUE(Wait::until([&] { return !m_queue->isHeld(); }, std::chrono::seconds(60)));
    m_queue->waitUntilIdle();
    // The run went on without its window: all 8 photos were copied and backed up.
    EXPECT_EQ(filesBelow(m_base + "/Backup").size(), 8);
}

TEST_F(IngestModelRun, numbersTakenByAnotherWindowAfterPlanningMakeTheStartPlanAgain)
{
    IngestModel model;
    folderIngest(model, m_base + "/Dest", m_base + "/Backup");
    ASSERT_TRUE(readAndPlanned(model, {fillCard(m_base + "/Card", 3)}));
    // The plan above was made with the numbers from 0001, which this makes stale. The 4 is the
    // number of digits.
    SequenceNumber::setCurrent(SequenceNumber{QString(), 41, 4}); // another window took 0001 to 0040
    emit model.startNow();
    // The start is put off, not refused: the model isn't running yet but remembers to start as
    // soon as the new plan is ready.
    EXPECT_FALSE(model.isRunning());
    EXPECT_TRUE(model.startWhenPlanned());
    ASSERT_TRUE(finished(model));
    // The new plan uses 0041, 0042 and 0043 for the three photos, so 0044 comes next.
    EXPECT_EQ(SequenceNumber::current().text(), "0044");
    EXPECT_EQ(filesBelow(m_base + "/Dest").filter(QRegularExpression("^(.*/)?00(41|42|43)\\.JPG$")).size(), 3);
}

// Numbers are taken when a run starts, so a start that is refused must leave the sequence where it
// was.
TEST_F(IngestModelRun, aBlockerStartsNothingAndLeavesTheSequenceNumber)
{
    IngestModel model;
    folderIngest(model, m_base + "/Dest", m_base + "/Backup");
    // The unknown placeholder causes the blocker. The valid one beside it means that a run would
    // have taken numbers, which makes the unchanged 0001 below meaningful.
    model.options().setRenameTemplate("{seqn}{nosuchthing}");
    ASSERT_TRUE(readAndPlanned(model, {fillCard(m_base + "/Card", 2)}));
    ASSERT_FALSE(model.blockers().isEmpty());
    emit model.startNow();
    EXPECT_FALSE(model.isRunning());
    EXPECT_FALSE(model.runner().run());
    EXPECT_EQ(SequenceNumber::current().text(), "0001");
}

// The same card is read by a second model with the same destination. Both photos are then
// recognised as copied, and the blocker must give that reason rather than the one for an empty
// card.
TEST_F(IngestModelRun, aCardCopiedBeforeSaysSoInsteadOfNothingToCopy)
{
    const QString card = fillCard(m_base + "/Card", 2);
    IngestModel first;
    folderIngest(first, m_base + "/Dest", m_base + "/Backup");
    ASSERT_TRUE(readAndPlanned(first, {card}));
    first.requestStart();
    ASSERT_TRUE(finished(first));
    // An incomplete first run would leave new files for the second model and make the counts below
    // wrong.
    ASSERT_FALSE(first.runner().incomplete());

    IngestModel again;
    folderIngest(again, m_base + "/Dest", m_base + "/Backup");
    ASSERT_TRUE(readAndPlanned(again, {card}));
    EXPECT_EQ(again.newFiles(), 0);
    EXPECT_EQ(again.alreadyCopied(), 2);
    EXPECT_TRUE(again.blockers().contains("Everything on the chosen cards has been copied already."))
        << again.blockers().join('\n').toStdString();
    EXPECT_FALSE(again.blockers().contains("Nothing to copy from the chosen cards."));
}

TEST_F(IngestModelRun, aJournalThatCannotBeWrittenEndsVerifiedWithOneWarningNamingIt)
{
    TmpfsMount journalDrive(4'000'000);
    if (!journalDrive.isMounted())
        GTEST_SKIP() << journalDrive.reason().toStdString();
    const QString journal = journalDrive.filePath("Pending backups.txt");
    // The queue is given its journal while the drive can still be written; only then is the drive
    // made read-only, so it is the run that meets the failure.
    useQueue(journal);
    if (!journalDrive.remountReadOnly())
        GTEST_SKIP() << journalDrive.reason().toStdString();
    IngestModel model;
    folderIngest(model, m_base + "/Dest", m_base + "/Backup");
    ASSERT_TRUE(readAndPlanned(model, {fillCard(m_base + "/Card", 4)}));
    model.requestStart();
    ASSERT_TRUE(finished(model));
    EXPECT_FALSE(model.isRunning());
    EXPECT_EQ(filesBelow(m_base + "/Dest").size(), 4);
    // The journal's failure must not count against the photos: all four are copied, and the
    // trouble is reported in a warning of its own.
    EXPECT_EQ(model.sources().first().progress->copied, 4);
    ASSERT_TRUE(model.runner().journalWarning());
    EXPECT_TRUE(model.runner().journalWarning()->contains(journal)) << model.runner().journalWarning()->toStdString();
}

TEST_F(IngestModelRun, aCardPulledMidRunStillEndsTheRunWithItsLog)
{
    TmpfsMount card(16'000'000);
    if (!card.isMounted())
        GTEST_SKIP() << card.reason().toStdString();
    fillCard(card.path(), 30);
    IngestModel model;
    folderIngest(model, m_base + "/Dest", m_base + "/Backup");
    ASSERT_TRUE(readAndPlanned(model, {card.path()}));
    // Pulled as soon as the first file is reported done.
    QObject::connect(&model, &IngestModel::sourcesChanged, &model, [&] {
        // Progress is empty until a run fills it in. The signal comes many times, so the mounted
        // check keeps the card from being unmounted twice.
        const auto &progress = model.sources().first().progress;
        if (progress && progress->filesDone > 0 && card.isMounted())
            card.unmount();
    });
    model.requestStart();
    ASSERT_TRUE(finished(model));
    EXPECT_FALSE(model.isRunning());
    EXPECT_FALSE(model.logURL().isEmpty());
    EXPECT_FALSE(m_queue->isHeld());
}

// Seven photos end in three ways: two are copied, two stay because their folder was unticked, and
// three stay because of their date. The report must keep the two reasons apart.
TEST_F(IngestModelRun, whatStaysOnTheCardIsToldWithItsReason)
{
    // Two photos on the project's day, two the day after (copied and opened by default)
    // and three six days later (left on the card by default).
    const QString source = fillCard(m_base + "/Card", 2);
    for (const auto &[folder, taken, count] : {std::tuple{"102CANON", "2024:06:15 12:00:0%1", 2},
                                              {"103CANON", "2024:06:20 12:00:0%1", 3}}) {
        QDir().mkpath(source + "/DCIM/" + folder);
        for (int i = 0; i < count; ++i) {
            Fixtures::JpegFields fields;
            // The loop's number becomes the last digit of the seconds, so the photos of one folder
            // have different times: 12:00:00, 12:00:01 and so on.
            fields.dateTimeOriginal = QString(taken).arg(i);
            Fixtures::writeJpeg(source + "/DCIM/" + folder, QStringLiteral("%1_%2.JPG").arg(folder).arg(i), fields);
        }
    }
    // The camera's owner is stored before the model plans, so a missing owner can't block the
    // start.
    Defaults::standard().setValue("cameraOwners", QVariantMap{{"model:Canon EOS R5", "Ann"}});
    IngestModel model;
    model.setProject(project());
    ASSERT_TRUE(readAndPlanned(model, {source}));
    // Unticks the folder of the project's own day, which holds the first two photos. The plan is
    // made again, so the test waits for it to settle before reading counts.
    model.setFolder("Day 1", false);
    ASSERT_TRUE(settled(model));
    ASSERT_EQ(model.leftOutPhotos().value(source), IngestCount{2});
    ASSERT_TRUE(model.blockers().isEmpty()) << model.blockers().join('\n').toStdString();
    model.requestStart();
    ASSERT_TRUE(finished(model));
    const IngestRunner::LeftOnCards expected{{"Card", {3}, "other dates"}, {"Card", {2}, "folders unticked"}};
    EXPECT_EQ(model.runner().leftOnCards(), expected);
    EXPECT_EQ(model.sources().first().progress->copied, 2);
}

// A card that keeps a QuickTime clip and a 360-degree recording from a later day and a
// HEIC without a capture date: the plan, the footer and the log count the same three
// files, the clips as videos, and the HEIC is not dated by its file.
TEST_F(IngestModelRun, thePlanTheFooterAndTheLogCountWhatStaysAlike)
{
    const QString source = fillCard(m_base + "/Card", 2);
    ASSERT_TRUE(MixedCard::addClipsAndAnUndatedPhoto(source));
    Defaults::standard().setValue("cameraOwners", QVariantMap{{"model:Canon EOS R5", "Ann"}});
    IngestModel model;
    model.setProject(project());
    ASSERT_TRUE(readAndPlanned(model, {source}));

    QStringList plan;
    // The texts come from the plan before the run, to be compared in meaning with the footer and
    // the log afterwards. With the project on 14 June, clips from 20 June are 6 days after.
    for (const Replanning::OffDate &day : model.offDates().value(source))
        plan.append(model.offDateText(day.key, day.count));
    EXPECT_EQ(plan, (QStringList{"2 videos from 20 Jun (6 days after)", "1 photo without a capture date"}));
    model.requestStart();
    ASSERT_TRUE(finished(model));
    QStringList footer;
    // The footer has one sentence for each reason, so the clips and the undated photo are told
    // separately, while the log adds them up in one line.
    for (const IngestRunner::LeftOnCard &left : model.runner().leftOnCards())
        footer.append(FooterText::leftOnCardText(left));
    EXPECT_EQ(footer, (QStringList{"2 videos were left on Card (other dates). Don't format it until they're safe elsewhere.",
                                   "1 photo was left on Card (no capture date). Don't format it until they're safe elsewhere."}));
    const QString log = QString::fromUtf8(TestFiles::contents(model.logURL()));
    EXPECT_TRUE(log.contains("1 photo and 2 videos left on the card: don't format it")) << log.toStdString();
    EXPECT_EQ(model.sources().first().progress->copied, 2);
}

// A named pipe where a photo would be stays on the card whatever the user chooses: the
// footer counts it as a file, whatever its name, and says what it is.
TEST_F(IngestModelRun, aNamedPipeOnTheCardIsToldWithWhatItIs)
{
    const QString source = fillCard(m_base + "/Card", 2);
    // Opening a named pipe for reading blocks until something opens it for writing, so a run that
    // treated it as a photo would never end.
    ASSERT_EQ(::mkfifo(QFile::encodeName(source + "/DCIM/100CANON/IMG_0003.JPG").constData(), 0644), 0);
    IngestModel model;
    folderIngest(model, m_base + "/Dest", m_base + "/Backup");
    ASSERT_TRUE(readAndPlanned(model, {source}));
    model.requestStart();
    ASSERT_TRUE(finished(model));
    QStringList footer;
    for (const IngestRunner::LeftOnCard &left : model.runner().leftOnCards())
        footer.append(FooterText::leftOnCardText(left));
    // Despite its .JPG name it is counted as a file and not as a photo.
    EXPECT_EQ(footer, QStringList{"1 file was left on Card (named pipe). Don't format it until they're safe elsewhere."});
    EXPECT_EQ(model.sources().first().progress->copied, 2);
    EXPECT_EQ(model.sources().first().progress->stayingOnCard(), QStringList{"IMG_0003.JPG"});
}

TEST_F(IngestModelRun, aDestinationThatFillsUpStillEndsTheRunWithItsLog)
{
    TmpfsMount destination(200'000); // room for a few of the card's photos only
    if (!destination.isMounted())
        GTEST_SKIP() << destination.reason().toStdString();
    IngestModel model;
    folderIngest(model, destination.path(), m_base + "/Backup");
    ASSERT_TRUE(readAndPlanned(model, {fillCard(m_base + "/Card", 40)}));
    // Free space is checked before the start; the drive fills up while copying.
    const std::optional<qint64> free = Volumes::freeSpace(destination.path());
    ASSERT_TRUE(free);
    // Leaves about 30'000 bytes free: with 190'000 free the filler takes 160'000. The lower bound
    // of 0 keeps the size from going negative when less than that is free. It is written after
    // planning, so the plan was made with more room.
    TestFiles::put(destination.filePath("filler"), QByteArray(int(std::max<qint64>(0, *free - 30'000)), 'x'));
    emit model.startNow();
    ASSERT_TRUE(model.isRunning());
    ASSERT_TRUE(finished(model));
    EXPECT_FALSE(model.isRunning());
    EXPECT_FALSE(model.logURL().isEmpty());
    // The copies that found no room must be listed as failures, while the run still ends, writes
    // its log and gives back its hold.
    EXPECT_FALSE(model.sources().first().progress->failures.isEmpty());
    EXPECT_FALSE(m_queue->isHeld());
}

// With the backup kept together, the run has no backup queue and so takes no hold; other windows'
// backups could go on meanwhile.
TEST_F(IngestModelRun, aProjectThatKeepsItsBackupTogetherLeavesTheSharedQueueAlone)
{
    Defaults::standard().setValue("cameraOwners", QVariantMap{{"model:Canon EOS R5", "Ann"}});
    Project together = project();
    together.folderPlan = FolderPlan{};
    together.folderPlan->steps = {FolderPlan::Step{QUuid::createUuid(), FolderPlan::Step::Kind::day}};
    together.folderPlan->backupTogether = true;
    together.backupPath = chosenFolder(m_base + "/Backup");
    QDir().mkpath(*together.backupPath);
    together.save();
    IngestModel model;
    model.setProject(together);
    ASSERT_TRUE(readAndPlanned(model, {fillCard(m_base + "/Card", 2)}));
    ASSERT_TRUE(model.blockers().isEmpty()) << model.blockers().join('\n').toStdString();
    emit model.startNow();
    ASSERT_TRUE(model.isRunning());
    // Looked at while the run is under way, because the point is what the run was started with.
    EXPECT_FALSE(model.runner().run()->backupQueue);
    EXPECT_FALSE(m_queue->isHeld());
    ASSERT_TRUE(finished(model));
    // No wait for the queue is needed here: both backup files are in place when the run has
    // finished.
    EXPECT_EQ(filesBelow(*together.backupPath).size(), 2);
}
