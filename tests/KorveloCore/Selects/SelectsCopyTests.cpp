#include "KorveloCore/Selects/Selects.h"

#include "KorveloCore/Ingest/Backup/BackupQueue.h"
#include "KorveloCore/Photos/SelectsFolders.h"
#include "tests/support/TmpfsMount.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class SelectsCopyTest : public ::testing::Test
{
protected:
    QTemporaryDir temp;

    QString write(const QString &relative, const QByteArray &bytes)
    {
        const QString path = temp.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    static QStringList targetNames(const Selects::Entry &entry)
    {
        QStringList names;
        for (const auto &[source, target] : entry.files)
            names.append(QFileInfo(target).fileName());
        return names;
    }
};

} // namespace

TEST_F(SelectsCopyTest, SelectsFolderFollowsTheBatchDepth)
{
    const QString project = temp.filePath("P");
    const Selects::Location location{project, 1, std::nullopt};
    EXPECT_EQ(Selects::folder(project + "/Day 1/Card A/X.JPG", location), project + "/Day 1/Selects");
    EXPECT_EQ(Selects::folder(project + "/Day 1/X.JPG", location), project + "/Selects");
    EXPECT_EQ(Selects::folder("/elsewhere/Card/X.JPG", location), "/elsewhere/Selects");
    EXPECT_TRUE(SelectsFolders::isInSelects(project + "/Selects/sub/X.JPG"));
    EXPECT_FALSE(SelectsFolders::isInSelects(project + "/selects/X.JPG"));
}

// The plan's Selects name is the user's text: outside the project it is cleaned like every
// folder name, so it never leaves or hides in the photo's folder.
TEST_F(SelectsCopyTest, APlansSelectsNameOutsideTheProjectStaysInThePhotosFolder)
{
    const struct
    {
        const char *name;
        QString selectsName;
        QString folder;
    } rows[] = {
        {"plain", "Picks", "/elsewhere/Card/Picks"},
        {"empty", "", "/elsewhere/Card/Selects"},
        {"climbing out", "../../etc", "/elsewhere/Card/etc"},
        {"dots only", "..", "/elsewhere/Card/Selects"},
        {"hidden", ".picks", "/elsewhere/Card/picks"},
        {"line feed", "Pi\ncks", "/elsewhere/Card/Picks"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        FolderPlan plan;
        plan.selectsName = row.selectsName;
        plan.selectsAt = QStringLiteral("top");
        const Selects::Location location{std::nullopt, std::nullopt, Selects::PlanIn{plan, temp.filePath("P")}};
        EXPECT_EQ(Selects::folder("/elsewhere/Card/X.JPG", location), row.folder);
    }
}

TEST_F(SelectsCopyTest, SameNamesFromTwoCardsGetTheirOwnStemsAndTravelWithTheirFiles)
{
    Photo first(write("Day/CardA/IMG_1.CR3", "raw A"));
    first.setCompanionJPEG(write("Day/CardA/IMG_1.JPG", "jpg A"));
    first.setSidecar(write("Day/CardA/IMG_1.CR3.xmp", "<x/>"));
    write("Day/CardA/IMG_1.WAV", "memo");
    const Photo second(write("Day/CardB/IMG_1.CR3", "raw B"));

    const auto entries = Selects::plan({first, second}, {});
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(targetNames(entries[0]), (QStringList{"IMG_1.CR3", "IMG_1.JPG", "IMG_1.CR3.xmp", "IMG_1.WAV"}));
    EXPECT_EQ(targetNames(entries[1]), QStringList{"IMG_1-A.CR3"});

    const auto result = Selects::copy(entries, std::nullopt, std::nullopt, nullptr);
    EXPECT_TRUE(result.failures.isEmpty()) << result.failures.join('\n').toStdString();
    EXPECT_EQ(result.photos, 2);
    QFile copied(temp.filePath("Day/Selects/IMG_1-A.CR3"));
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), "raw B");
}

// A different photo of the same name and size in the Selects folder is no copy of this one:
// it keeps its file and its sidecar, and this photo gets a stem of its own.
TEST_F(SelectsCopyTest, AlreadyThereMeansTheSameBytesNotJustTheSameSize)
{
    write("Day/Selects/IMG_1.JPG", "other");
    write("Day/Selects/IMG_1.xmp", "<other/>");
    Photo photo(write("Day/Card/IMG_1.JPG", "mine!"));
    photo.setSidecar(write("Day/Card/IMG_1.xmp", "<mine/>"));

    auto entries = Selects::plan({photo}, {});
    ASSERT_EQ(entries.size(), 1);
    EXPECT_FALSE(entries[0].already);
    EXPECT_EQ(targetNames(entries[0]), (QStringList{"IMG_1-A.JPG", "IMG_1-A.xmp"}));
    EXPECT_EQ(Selects::copy(entries, std::nullopt, std::nullopt, nullptr).photos, 1);

    // Planned again, the copy is found by its bytes and only the sidecar is refreshed.
    QFile::rename(temp.filePath("Day/Selects/IMG_1.JPG"), temp.filePath("Day/Selects/keep.JPG"));
    QFile::rename(temp.filePath("Day/Selects/IMG_1-A.JPG"), temp.filePath("Day/Selects/IMG_1.JPG"));
    entries = Selects::plan({photo}, {});
    ASSERT_EQ(entries.size(), 1);
    EXPECT_TRUE(entries[0].already);
    EXPECT_EQ(targetNames(entries[0]), QStringList{"IMG_1.xmp"});
    const auto result = Selects::copy(entries, std::nullopt, std::nullopt, nullptr);
    EXPECT_EQ(result.photos, 0);
    EXPECT_TRUE(result.failures.isEmpty());
    QFile sidecar(temp.filePath("Day/Selects/IMG_1.xmp"));
    ASSERT_TRUE(sidecar.open(QIODevice::ReadOnly));
    EXPECT_EQ(sidecar.readAll(), "<mine/>");
}

TEST_F(SelectsCopyTest, AFolderThatCannotBeMadeFailsEveryFileOfThePhoto)
{
    write("Day/Selects", "a file in the way");
    Photo photo(write("Day/Card/IMG_2.JPG", "x"));
    photo.setSidecar(write("Day/Card/IMG_2.xmp", "<x/>"));
    const auto result = Selects::copy(Selects::plan({photo}, {}), std::nullopt, std::nullopt, nullptr);
    EXPECT_EQ(result.photos, 0);
    ASSERT_EQ(result.failures.size(), 2);
    EXPECT_TRUE(result.failures[0].startsWith("IMG_2.JPG: "));
    EXPECT_TRUE(result.failures[1].startsWith("IMG_2.xmp: "));
}

// A copy made before a crash took its backup job with it: planned again, the photo is
// already there, and the backups it never got are queued, once.
TEST_F(SelectsCopyTest, APhotoAlreadyThereGetsTheBackupACrashLeftUnqueued)
{
    const QString project = temp.filePath("P");
    const QString backup = temp.filePath("B");
    Photo photo(write("P/Day/Card/IMG_3.CR3", "raw bytes"));
    photo.setCompanionJPEG(write("P/Day/Card/IMG_3.JPG", "jpeg bytes"));
    photo.setSidecar(write("P/Day/Card/IMG_3.xmp", "<x/>"));
    ASSERT_EQ(Selects::copy(Selects::plan({photo}, {}), project, backup, nullptr).photos, 1);

    const auto queue = BackupQueue::create(temp.filePath("journal.txt"));
    queue->hold();
    const auto entries = Selects::plan({photo}, {});
    ASSERT_EQ(entries.size(), 1);
    ASSERT_TRUE(entries[0].already);
    EXPECT_TRUE(Selects::copy(entries, project, backup, queue).failures.isEmpty());
    EXPECT_TRUE(Selects::copy(entries, project, backup, queue).failures.isEmpty());
    EXPECT_EQ(queue->waiting().files, 2); // the RAW and the JPEG, once each
    EXPECT_TRUE(queue->hasJob(backup + "/Day/Selects/IMG_3.xmp"));
    queue->release();
    queue->waitUntilIdle();

    for (const QString name : {"IMG_3.CR3", "IMG_3.JPG", "IMG_3.xmp"}) {
        QFile copy(backup + "/Day/Selects/" + name);
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly)) << name.toStdString();
        QFile original(project + "/Day/Selects/" + name);
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll(), original.readAll());
    }
}

TEST_F(SelectsCopyTest, BackupsTheJournalRefusedAreReportedAsFailed)
{
    write("blocked", "a file where the journal's folder should be");
    const auto queue = BackupQueue::create(temp.filePath("blocked/journal.txt"));
    queue->hold();
    Photo photo(write("P/Day/Card/IMG_4.JPG", "jpeg"));
    const auto result = Selects::copy(Selects::plan({photo}, {}), temp.filePath("P"), temp.filePath("B"), queue);
    EXPECT_EQ(result.photos, 1);
    ASSERT_EQ(result.failures.size(), 1);
    EXPECT_TRUE(result.failures[0].startsWith("Backup of IMG_4.JPG: ")) << result.failures[0].toStdString();
}

// A crash after the RAW reached the Selects folder and before its JPEG did: planned again,
// the photo is already there and only its missing JPEG is copied, with its bytes.
TEST_F(SelectsCopyTest, AFileOfAPhotoAlreadyThereThatIsMissingIsCopied)
{
    Photo photo(write("Day/Card/IMG_5.CR3", "raw five"));
    photo.setCompanionJPEG(write("Day/Card/IMG_5.JPG", "jpeg five"));
    ASSERT_EQ(Selects::copy(Selects::plan({photo}, {}), std::nullopt, std::nullopt, nullptr).photos, 1);
    ASSERT_TRUE(QFile::remove(temp.filePath("Day/Selects/IMG_5.JPG")));

    const auto entries = Selects::plan({photo}, {});
    ASSERT_EQ(entries.size(), 1);
    EXPECT_TRUE(entries[0].already);
    EXPECT_EQ(targetNames(entries[0]), QStringList{"IMG_5.JPG"});
    const auto result = Selects::copy(entries, std::nullopt, std::nullopt, nullptr);
    EXPECT_TRUE(result.failures.isEmpty()) << result.failures.join('\n').toStdString();
    QFile copy(temp.filePath("Day/Selects/IMG_5.JPG"));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), "jpeg five");
}

// A file that turns up at a new copy's sidecar name between the plan and the copy is not
// the program's to replace: that photo fails, and the file keeps its bytes.
TEST_F(SelectsCopyTest, ASidecarNameTakenAfterPlanningIsNotReplaced)
{
    Photo photo(write("Day/Card/IMG_6.JPG", "jpeg six"));
    photo.setSidecar(write("Day/Card/IMG_6.xmp", "<six/>"));
    const auto entries = Selects::plan({photo}, {});
    ASSERT_EQ(entries.size(), 1);
    write("Day/Selects/IMG_6.xmp", "<someone else's/>");

    const auto result = Selects::copy(entries, std::nullopt, std::nullopt, nullptr);
    EXPECT_EQ(result.photos, 0);
    ASSERT_EQ(result.failures.size(), 1);
    EXPECT_TRUE(result.failures[0].startsWith("IMG_6.xmp: ")) << result.failures[0].toStdString();
    QFile sidecar(temp.filePath("Day/Selects/IMG_6.xmp"));
    ASSERT_TRUE(sidecar.open(QIODevice::ReadOnly));
    EXPECT_EQ(sidecar.readAll(), "<someone else's/>");
}

// A Selects folder on a drive turned read-only: every file of the photo fails with the
// drive's reason, and nothing counts as copied.
TEST_F(SelectsCopyTest, AReadOnlySelectsFolderFailsEachFile)
{
    TmpfsMount drive(1 << 20);
    if (!drive.isMounted())
        GTEST_SKIP() << drive.reason().toStdString();
    QDir().mkpath(drive.filePath("Day/Card"));
    QDir().mkpath(drive.filePath("Day/Selects"));
    for (const char *name : {"Day/Card/IMG_7.JPG", "Day/Card/IMG_7.xmp"}) {
        QFile file(drive.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(name);
    }
    Photo photo(drive.filePath("Day/Card/IMG_7.JPG"));
    photo.setSidecar(drive.filePath("Day/Card/IMG_7.xmp"));
    const auto entries = Selects::plan({photo}, {});
    if (!drive.remountReadOnly())
        GTEST_SKIP() << drive.reason().toStdString();

    const auto result = Selects::copy(entries, std::nullopt, std::nullopt, nullptr);
    EXPECT_EQ(result.photos, 0);
    ASSERT_EQ(result.failures.size(), 2);
    EXPECT_TRUE(result.failures[0].startsWith("IMG_7.JPG: ")) << result.failures[0].toStdString();
    EXPECT_TRUE(result.failures[1].startsWith("IMG_7.xmp: ")) << result.failures[1].toStdString();
    EXPECT_FALSE(QFileInfo::exists(drive.filePath("Day/Selects/IMG_7.JPG")));
}
