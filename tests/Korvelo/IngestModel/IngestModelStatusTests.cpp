/*
 * Checks the verdicts and sentences that RunStatus derives from the progress of an ingest's cards,
 * and the name the runner gives to the backup drive. Small builders fill just the progress fields
 * of one situation, cardSource wraps the result as a card, and a table passes lists of such cards
 * to RunStatus without running an ingest. The fixture pins the default locale, since the expected
 * texts contain grouped numbers. The last test builds a real model and needs a separately mounted
 * drive.
 */
#include "Korvelo/IngestModel/IngestModel.h"
#include "Korvelo/IngestModel/IngestRunner.h"

#include "tests/support/TmpfsMount.h"

#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

IngestSource cardSource(const QString &name, const SourceProgress &progress)
{
    IngestSource source;
    source.url = "/media/user/" + name;
    source.isVolume = true;
    source.progress = progress;
    return source;
}

// Copy and backup failures go into separate lists. With (3, 1) the backup failure names IMG_0
// again, yet the status counts four failures: entries are counted, not distinct photos.
SourceProgress failedFiles(int files, int backups)
{
    SourceProgress progress;
    for (int i = 0; i < files; ++i)
        progress.failures.append(QStringLiteral("IMG_%1.CR3: Input/output error").arg(i));
    for (int i = 0; i < backups; ++i)
        progress.backupFailures.append(QStringLiteral("Backup of IMG_%1.CR3: No space left on device").arg(i));
    return progress;
}

SourceProgress removedAfter(int copied, int total)
{
    SourceProgress progress;
    progress.removed = true;
    progress.copied = copied;
    progress.filesTotal = total;
    return progress;
}

// What a stopped card left is the total minus the copied: 10 of 40 and 0 of 1 leave 30 + 1 = 31
// photos, the sum the table expects.
SourceProgress stopped(int copied, int total)
{
    SourceProgress progress;
    progress.stopped = true;
    progress.copied = copied;
    progress.filesTotal = total;
    return progress;
}

SourceProgress waiting(int photos)
{
    SourceProgress progress;
    progress.backupWaiting = photos;
    return progress;
}

class IngestStatus : public testing::Test
{
protected:
    // The default locale is process-wide, so it is put back after each test. Texts such as "1,234
    // photos" depend on the US grouping.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

} // namespace

TEST_F(IngestStatus, whatIsNotFinishedIsSaidInSentences)
{
    const QString drive = QStringLiteral("BackupSSD");
    struct Row
    {
        const char *name;
        IngestModel::Sources sources;
        // Kept apart from the text because the two can differ: a card stopped at 40 of 40 is
        // incomplete but has nothing to say.
        bool incomplete;
        std::optional<QString> text;
    } rows[] = {
        {"all copied", {cardSource("A", SourceProgress{})}, false, std::nullopt},
        {"copy and backup failures: the failure sentence alone",
         {cardSource("A", failedFiles(3, 1))},
         true,
         "4 files failed. Don't format those cards."},
        {"a card taken out",
         {cardSource("EOS_DIGITAL", removedAfter(120, 500))},
         true,
         "EOS_DIGITAL was taken out after 120 of 500 photos. Put it back in to copy the rest. "
         "Don't format the cards yet."},
        {"a stopped card that had copied everything says nothing but is incomplete",
         {cardSource("A", stopped(40, 40))},
         true,
         std::nullopt},
        {"stopped cards add up what they left",
         {cardSource("A", stopped(10, 40)), cardSource("B", stopped(0, 1))},
         true,
         "Stopped: 31 photos not copied yet. Ingest again to carry on. Don't format the cards yet."},
        {"one photo waiting for its backup",
         {cardSource("A", waiting(1))},
         true,
         "BackupSSD was unplugged with 1 photo still to back up. Plug it back in and they'll finish by themselves. "
         "Don't format the cards yet."},
        {"many waiting, grouped",
         {cardSource("A", waiting(1000)), cardSource("B", waiting(234))},
         true,
         "BackupSSD was unplugged with 1,234 photos still to back up. Plug it back in and they'll finish by "
         "themselves. Don't format the cards yet."},
        {"one failure is one file",
         {cardSource("A", failedFiles(1, 0)), cardSource("B", removedAfter(1, 2))},
         true,
         "B was taken out after 1 of 2 photos. Put it back in to copy the rest. 1 file failed. Don't format those "
         "cards."},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(RunStatus::incomplete(row.sources), row.incomplete) << row.name;
        EXPECT_EQ(RunStatus::problemText(row.sources, drive), row.text) << row.name;
    }
    EXPECT_EQ(RunStatus::failures({cardSource("A", failedFiles(3, 1))}).size(), 4);
    // The copy failures come first and the backup failures after them, so the last of the four
    // entries is the backup's.
    EXPECT_TRUE(RunStatus::failures({cardSource("A", failedFiles(3, 1))}).last().startsWith("Backup of"));
}

// A total of zero reads as waiting, a ready count below the total shows both numbers, and equal
// counts show one number. Without a value there is no text at all.
TEST_F(IngestStatus, stackPreparationReadsAsItKeepsUp)
{
    using P = RunStatus::Preparing;
    EXPECT_EQ(RunStatus::preparingText(std::nullopt), std::nullopt);
    EXPECT_EQ(RunStatus::preparingText(P{0, 0}), "Stacks: waiting for the first photos");
    EXPECT_EQ(RunStatus::preparingText(P{1200, 4000}), "Stacks: 1,200 of 4,000 ready");
    EXPECT_EQ(RunStatus::preparingText(P{40, 40}), "Stacks: 40 ready, keeping up with the copy");
}

TEST_F(IngestStatus, theWaitingBackupsDriveIsNamedByItsMount)
{
    TmpfsMount drive(1'000'000);
    if (!drive.isMounted())
        GTEST_SKIP() << drive.reason().toStdString();
    QTemporaryDir onSystemDisk;
    // The flag is static and outlives the model, so the last line has to clear it for later tests.
    // The checks in between are EXPECTs, which do not return early and skip that line.
    IngestModel::ignoreVolumes = true;
    IngestModel model;
    EXPECT_EQ(model.runner().backupDriveName(), "The backup drive");
    model.options().setBackup(onSystemDisk.path());
    EXPECT_EQ(model.runner().backupDriveName(), "The backup drive");
    // The expected name is that of the mount point, not of the Backups folder inside it.
    model.options().setBackup(drive.path() + "/Backups");
    EXPECT_EQ(model.runner().backupDriveName(), QFileInfo(drive.path()).fileName());
    IngestModel::ignoreVolumes = false;
}
