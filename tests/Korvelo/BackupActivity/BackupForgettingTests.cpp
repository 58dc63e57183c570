/*
 * Registers a BackupForgetting with ProjectStore, writes logs for two folders and checks that
 * removing one project leaves the other folder's log readable and unchanged.
 */
#include "Korvelo/BackupActivity/BackupForgetting.h"

#include "Korvelo/BackupActivity/BackupLog.h"
#include "KorveloCore/Projects/Project.h"
#include "KorveloCore/Projects/ProjectStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Removing a project from the register deletes its backup log and keeps the others'.
TEST(BackupForgetting, RemovingAProjectDeletesItsBackupLogOnly)
{
    const auto forgetting = std::make_shared<BackupForgetting>();
    // Has to be registered before remove, which reaches the log through it.
    ProjectStore::addForgetting(forgetting);
    QTemporaryDir root;
    Project gala;
    gala.name = QStringLiteral("Gala");
    gala.folder = root.filePath(QStringLiteral("Gala"));
    const QString other = root.filePath(QStringLiteral("Other"));
    const BackupLog::Entry entry{QDateTime::currentDateTimeUtc(), true, QStringLiteral("Canon R5"), 3, 0,
                                 QStringLiteral("photos")};
    BackupLog::append(gala.folder, entry);
    BackupLog::append(other, entry);
    // Proves the log was there; without this, the check after remove would also pass if append had
    // written nothing.
    ASSERT_TRUE(QFile::exists(BackupLog::file(gala.folder)));

    ProjectStore::remove(gala);
    EXPECT_FALSE(QFile::exists(BackupLog::file(gala.folder)));
    EXPECT_EQ(BackupLog::read(other), QList<BackupLog::Entry>{entry});
}
