#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/ExportWindow/CopyModel.h"
#include "Korvelo/MainWindow/FolderChanges.h"
#include "Korvelo/MainWindow/SheetTabs.h"
#include "Korvelo/MainWindow/WindowMessages.h"
#include "KorveloCore/Metadata/Templates/MetadataTemplate.h"
#include "Platform/Settings/Defaults.h"
#include "tests/Korvelo/BackupActivity/ProjectBackupFixture.h"
#include "tests/support/BackupTestMount.h"
#include "tests/support/Wait.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QSignalSpy>
#include <QUrl>

namespace {

// Files that a copy or move run, a photo drop or a paste brings into a project whose
// backup drive is mounted: the backup follows exactly those files.
class MainControllerCopyRunBackup : public ProjectBackupTest
{
protected:
    void SetUp() override
    {
        ProjectBackupTest::SetUp();
        controller.windowMessages().setAlertRunner([this](const Alert &alert) {
            alerts.append(alert.message + u' ' + alert.informative);
            return 0;
        });
    }

    void TearDown() override
    {
        Defaults::standard().remove(MetadataTemplate::key);
        ProjectBackupTest::TearDown();
    }

    // Runs a file task to its report, then lets the backup queue finish.
    bool finishes(const std::function<void()> &start)
    {
        QSignalSpy finished(&controller.folderChanges(), &FolderChanges::fileTaskFinished);
        start();
        const bool ended = Wait::until([&] { return finished.size() == 1; });
        queue->waitUntilIdle();
        return ended;
    }
    QStringList backupOf(const QString &folder) const
    {
        return QDir(inBackup(folder)).entryList(QDir::Files, QDir::Name);
    }

    QString inProject(const QString &name) const { return project.folder + u'/' + name; }
    QString inBackup(const QString &name) const { return *project.backupPath + u'/' + name; }
    static QByteArray contents(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    MainController controller;
    QStringList alerts;
};

// A JPEG-only move into a folder holding another photo's RAW of the same name that the
// backup has not reached yet.
TEST_F(MainControllerCopyRunBackup, TheBackupFollowsOnlyTheFilesTheRunMoved)
{
    for (const char *name : {"A.CR3", "A.JPG"}) {
        const QString file = QStringLiteral("Day 1/") + QString::fromLatin1(name);
        write(inProject(file), QByteArray("ours ") + name);
        write(inBackup(file), QByteArray("ours ") + name);
    }
    write(inProject(QStringLiteral("Day 2/A.CR3")), "another photo's raw");
    Photo photo(inProject(QStringLiteral("Day 1/A.CR3")));
    photo.setCompanionJPEG(inProject(QStringLiteral("Day 1/A.JPG")));
    CopyModel copy({photo}, [](int) { return Variables::Context(QString(), PhotoInfo()); });
    copy.pairing = FileOps::Pairing::jpegOnly;
    copy.move = true;
    copy.overwrite = true;
    copy.copyWAV = false;

    QSignalSpy finished(&controller.folderChanges(), &FolderChanges::fileTaskFinished);
    controller.folderChanges().copyPhotos(copy, inProject(QStringLiteral("Day 2")));
    ASSERT_TRUE(Wait::until([&] { return finished.size() == 1; }));
    queue->waitUntilIdle();

    EXPECT_EQ(contents(inProject(QStringLiteral("Day 2/A.JPG"))), "ours A.JPG");
    EXPECT_EQ(contents(inBackup(QStringLiteral("Day 2/A.JPG"))), "ours A.JPG");
    EXPECT_EQ(contents(inBackup(QStringLiteral("Day 1/A.CR3"))), "ours A.CR3") << "the RAW stayed, so does its backup";
    EXPECT_NE(contents(inBackup(QStringLiteral("Day 2/A.CR3"))), "ours A.CR3");
}

// A move between two project folders on a drive too full for the template's sidecar: the
// photo arrives without it, the backup's copy moves along all the same, and the photo is
// counted once, as failed.
TEST_F(MainControllerCopyRunBackup, AMoveWhoseTemplateFailsOnAFullDriveStillTakesTheBackupAlong)
{
    std::optional<BackupTestMount> photos = BackupTestMount::mount(inProject(QStringLiteral("Photos")), QStringLiteral("256k"));
    if (!photos)
        GTEST_SKIP() << "a tmpfs can't be mounted here (needs root)";
    write(inProject(QStringLiteral("Photos/Day 1/A.CR3")), "ours A.CR3");
    write(inBackup(QStringLiteral("Photos/Day 1/A.CR3")), "ours A.CR3");
    ASSERT_TRUE(QDir().mkpath(inProject(QStringLiteral("Photos/Day 2"))));
    fillUntilFree(photos->path(), 1);
    MetadataTemplate headline;
    headline.values = {{QStringLiteral("Headline"), QStringLiteral("Garden party")}};
    headline.apply = {QStringLiteral("Headline")};
    MetadataTemplate::setGlobal(headline);
    CopyModel copy({Photo(inProject(QStringLiteral("Photos/Day 1/A.CR3")))},
                   [](int) { return Variables::Context(QString(), PhotoInfo()); });
    copy.move = true;
    copy.applyTemplate = true;

    ASSERT_TRUE(finishes([&] { controller.folderChanges().copyPhotos(copy, inProject(QStringLiteral("Photos/Day 2"))); }));
    EXPECT_EQ(contents(inProject(QStringLiteral("Photos/Day 2/A.CR3"))), "ours A.CR3");
    EXPECT_EQ(backupOf(QStringLiteral("Photos/Day 2")), QStringList{"A.CR3"}) << "the backup matches the project";
    EXPECT_EQ(backupOf(QStringLiteral("Photos/Day 1")), QStringList{});
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts.first().startsWith("0 of 1 photos moved A.CR3 moved without the template: "))
        << alerts.first().toStdString();
}

// A photo dragged onto a project folder that holds a stranger sharing its stem (a note
// about an earlier photo A, not backed up): the backup copies of the photo's files move
// along, and nothing else of that folder is taken for the photo's.
TEST_F(MainControllerCopyRunBackup, ThePhotoDropsBackupFollowsOnlyTheFilesItMoved)
{
    for (const char *name : {"A.CR3", "A.JPG"}) {
        const QString file = QStringLiteral("Day 1/") + QString::fromLatin1(name);
        write(inProject(file), QByteArray("ours ") + name);
        write(inBackup(file), QByteArray("ours ") + name);
    }
    write(inProject(QStringLiteral("Day 2/A.txt")), "a note about another photo");
    QDir().mkpath(inBackup(QStringLiteral("Day 2")));
    Photo photo(inProject(QStringLiteral("Day 1/A.CR3")));
    photo.setCompanionJPEG(inProject(QStringLiteral("Day 1/A.JPG")));

    ASSERT_TRUE(finishes(
        [&] { controller.folderChanges().performPhotoDrop({photo}, inProject(QStringLiteral("Day 2")), true, nullptr); }));
    EXPECT_EQ(QDir(inProject(QStringLiteral("Day 2"))).entryList(QDir::Files, QDir::Name),
              (QStringList{"A.CR3", "A.JPG", "A.txt"}));
    EXPECT_EQ(backupOf(QStringLiteral("Day 2")), (QStringList{"A.CR3", "A.JPG"}));
    EXPECT_EQ(contents(inBackup(QStringLiteral("Day 2/A.CR3"))), "ours A.CR3") << "moved along, not copied again";
    EXPECT_EQ(backupOf(QStringLiteral("Day 1")), QStringList{});
}

// Files pasted or dropped into a project's folder reach its backup like the project's own.
TEST_F(MainControllerCopyRunBackup, PastedAndDroppedFilesReachTheBackup)
{
    const QString card = dir.filePath(QStringLiteral("card"));
    write(card + "/B.JPG", "pasted");
    write(card + "/C.JPG", "dropped");
    auto *copied = new QMimeData;
    copied->setUrls({QUrl::fromLocalFile(card + "/B.JPG")});
    QGuiApplication::clipboard()->setMimeData(copied);
    QDir().mkpath(inProject(QStringLiteral("Day 1")));

    ASSERT_TRUE(finishes([&] { controller.folderChanges().pasteFiles(inProject(QStringLiteral("Day 1"))); }));
    EXPECT_EQ(contents(inBackup(QStringLiteral("Day 1/B.JPG"))), "pasted") << alerts.join(u'|').toStdString();

    write(inProject(QStringLiteral("Day 1/A.JPG")), "on the sheet");
    controller.sheetTabs().open({inProject(QStringLiteral("Day 1"))}, false, false, false, false);
    ASSERT_TRUE(finishes([&] { controller.folderChanges().dropFiles({card + "/C.JPG"}); }));
    EXPECT_EQ(contents(inBackup(QStringLiteral("Day 1/C.JPG"))), "dropped");
    EXPECT_EQ(alerts, QStringList{});
}

} // namespace
