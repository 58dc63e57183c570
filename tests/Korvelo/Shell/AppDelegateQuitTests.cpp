#include "Korvelo/Shell/AppDelegate.h"

#include "KorveloCore/Ingest/Backup/BackupQueue.h"
#include "Platform/Drives/Volumes.h"
#include "tests/support/TmpfsMount.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDialog>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A quit while photos wait for a backup drive that is a real mounted file system (a
// small tmpfs), with a window-modal dialog open on a window, as a user may leave one.
class AppDelegateQuitTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!drive->isMounted())
            GTEST_SKIP() << qPrintable(drive->reason());
        folder = drive->filePath(QStringLiteral("Backup"));
        Volumes::shared().rememberDriveOf(folder);
        queue = BackupQueue::create(dir.filePath(QStringLiteral("Pending backups.txt")));
        // Held: the copies wait, as they do while a drive is busy with an ingest.
        queue->hold();
        BackupQueue::setShared(queue);
        QList<BackupJob> jobs;
        for (int i = 0; i < 3; ++i)
            jobs.append(photoJob(QStringLiteral("IMG_%1.JPG").arg(i)));
        queue->add(jobs);

        dialog.setWindowModality(Qt::WindowModal);
        dialog.show();
        delegate.alertRunner = [this](const Alert &alert) {
            asked.append(alert.message);
            return alert.buttons.indexOf(answer);
        };
    }

    // The queue goes still held: released, its copies would start on worker threads that
    // outlive the test's drive and folders, and could still run as the process exits.
    void TearDown() override { BackupQueue::setShared(nullptr); }

    BackupJob photoJob(const QString &name)
    {
        const QByteArray bytes = name.toUtf8();
        const QString source = dir.filePath(name);
        QFile file(source);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return BackupJob(source, folder + QLatin1Char('/') + name,
                         QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()),
                         std::nullopt, bytes.size());
    }

    QTemporaryDir dir;
    std::optional<TmpfsMount> drive{std::in_place, 4 * 1024 * 1024};
    QString folder;
    std::shared_ptr<BackupQueue> queue;
    QWidget window;
    QDialog dialog{&window};
    AppDelegate delegate{{QStringLiteral("/usr/bin/korvelo")}};
    QString answer;
    QStringList asked;
};

} // namespace

// Keeping the program running must keep what the user was typing in an open dialog.
TEST_F(AppDelegateQuitTest, KeepRunningLeavesOpenDialogsAsTheyWere)
{
    answer = QStringLiteral("Keep Running");
    EXPECT_FALSE(delegate.shouldTerminate());
    EXPECT_EQ(asked, QStringList{QStringLiteral("The backup isn't finished (3 files left).")});
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(AppDelegateQuitTest, QuitAnywayEndsTheOpenDialogs)
{
    answer = QStringLiteral("Quit Anyway");
    EXPECT_TRUE(delegate.shouldTerminate());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

// Copies waiting for a drive that is unplugged can't go on anyway: the quit goes ahead.
TEST_F(AppDelegateQuitTest, QuitsAtOnceWhileTheBackupDriveIsUnplugged)
{
    drive.reset();
    EXPECT_EQ(queue->waiting(), (BackupQueue::Waiting{3, 0}));
    EXPECT_TRUE(delegate.shouldTerminate());
    EXPECT_TRUE(asked.isEmpty());
}
