#pragma once

#include "KorveloCore/Ingest/Backup/BackupQueue.h"
#include "KorveloCore/Projects/Project.h"
#include "tests/support/TmpfsMount.h"

#include <QObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A listed project in a temporary folder whose backup folder lies on a real tmpfs
// "backup drive" (remembered for the folder, so it stays the folder's drive while
// unplugged), and the shared backup queue on a journal of its own.
class ProjectBackupTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A second listed project beside the first, backed up into its own folder on the drive.
    Project addProject(const QString &name);
    // A real file with distinct contents, its folders made.
    static void write(const QString &path, const QByteArray &bytes);
    static QString sha256(const QByteArray &bytes);
    // Runs the event loop until the queue has announced `count` finished jobs in all.
    bool waitForDone(int count);

    QTemporaryDir dir;
    TmpfsMount drive{256'000'000};
    Project project;
    std::shared_ptr<BackupQueue> queue;
    int done = 0;

private:
    QObject m_context;
};
