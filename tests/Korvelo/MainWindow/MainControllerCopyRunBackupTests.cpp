#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/ExportWindow/CopyModel.h"
#include "Korvelo/MainWindow/FolderChanges.h"
#include "Korvelo/MainWindow/WindowMessages.h"
#include "tests/Korvelo/BackupActivity/ProjectBackupFixture.h"
#include "tests/support/Wait.h"

#include <QFile>
#include <QSignalSpy>

namespace {

// A JPEG-only move inside a project whose backup drive is mounted, into a folder holding
// another photo's RAW of the same name that the backup has not reached yet.
class MainControllerCopyRunBackup : public ProjectBackupTest
{
protected:
    QString inProject(const QString &name) const { return project.folder + u'/' + name; }
    QString inBackup(const QString &name) const { return *project.backupPath + u'/' + name; }
    static QByteArray contents(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    MainController controller;
};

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

} // namespace
