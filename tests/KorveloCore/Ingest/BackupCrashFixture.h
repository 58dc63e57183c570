#pragma once

// A backup queue in a process of its own (backup-queue-runner), killed with SIGKILL
// part-way through 200 jobs: after each kill every job it had accepted is either pending
// in the journal or done and verified on the backup, and the restarted queue finishes them
// all exactly once. Defined in the header so the default run and the slow suite share it.
#include "KorveloCore/Ingest/Backup/BackupJournal.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Drives/Destinations.h"
#include "tests/support/BackupTestMount.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>

class BackupCrash : public testing::Test
{
protected:
    static constexpr int jobCount = 200;

    void SetUp() override
    {
        QDir().mkpath(sources);
        QRandomGenerator random(20'240'601);
        for (int i = 0; i < jobCount; ++i) {
            const QString name = QStringLiteral("IMG_%1.%2").arg(i, 4, 10, QLatin1Char('0')).arg(i % 5 == 4 ? "xmp" : "CR3");
            QByteArray bytes(int(random.bounded(20'000, 400'000)), Qt::Uninitialized);
            random.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
            QFile file(sources + QLatin1Char('/') + name);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
            sourceBytes.insert(name, bytes);
        }
    }

    // Starts the runner; `stopAfter` ends it with SIGKILL once that many jobs were
    // accepted (or, for a resume, once that many milliseconds passed). Returns whether it
    // ran to its end by itself.
    bool run(const QStringList &arguments, int stopAfter)
    {
        QProcess runner;
        runner.setProgram(QStringLiteral(BACKUP_QUEUE_RUNNER));
        runner.setArguments(QStringList{journal} + arguments);
        runner.start();
        EXPECT_TRUE(runner.waitForStarted());
        const auto started = std::chrono::steady_clock::now();
        bool finished = false;
        while (!finished) {
            runner.waitForReadyRead(5);
            while (runner.canReadLine()) {
                const QList<QByteArray> words = runner.readLine().trimmed().split(' ');
                if (words.value(0) == "added")
                    accepted.insert(QUuid::fromString(QLatin1StringView(words.value(1))), QString::fromUtf8(words.value(2)));
                finished = finished || words.value(0) == "idle";
            }
            const bool adding = arguments.first() == QLatin1String("add");
            const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
            if (!finished && stopAfter > 0 && (adding ? accepted.size() >= stopAfter : elapsed.count() >= stopAfter)) {
                runner.kill();
                runner.waitForFinished();
                return false;
            }
            if (runner.state() == QProcess::NotRunning && !runner.canReadLine())
                break;
        }
        runner.waitForFinished();
        EXPECT_EQ(runner.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(runner.exitCode(), 0) << runner.readAllStandardError().toStdString();
        return finished;
    }

    // Every accepted job is pending, or its backup is in place and identical to its source.
    void expectNothingLost()
    {
        QFile file(journal);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QList<BackupJob> pending = BackupJournal::parse(file.readAll()).jobs;
        QSet<QUuid> pendingIds;
        QSet<QString> pendingTargets;
        for (const BackupJob &job : pending) {
            EXPECT_FALSE(pendingTargets.contains(job.target)) << "pending twice: " << qPrintable(job.target);
            pendingIds.insert(job.id);
            pendingTargets.insert(job.target);
        }
        for (auto it = accepted.cbegin(); it != accepted.cend(); ++it) {
            if (!pendingIds.contains(it.key()))
                expectBackedUp(it.value());
        }
    }

    void expectBackedUp(const QString &target)
    {
        QFile copy(target);
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly)) << "neither pending nor backed up: " << qPrintable(target);
        EXPECT_TRUE(copy.readAll() == sourceBytes.value(QFileInfo(target).fileName())) << qPrintable(target);
    }

    // Every backup in place once, identical to its source, and nothing pending.
    void expectAllBackedUpOnce()
    {
        QFile file(journal);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(BackupJournal::parse(file.readAll()).jobs.isEmpty());
        // Jobs accepted just before a kill, whose "added" line never reached us, were finished
        // too; nothing else is on the backup, and nothing is there twice.
        // A target added again after a kill is accepted once more, under a new job.
        const QStringList copies = QDir(targets).entryList(QDir::Files, QDir::Name);
        const QSet<QString> acceptedTargets(accepted.cbegin(), accepted.cend());
        EXPECT_GE(copies.size(), acceptedTargets.size());
        for (const QString &name : copies)
            expectBackedUp(targets + QLatin1Char('/') + name);
        for (const QString &target : acceptedTargets)
            EXPECT_TRUE(copies.contains(QFileInfo(target).fileName())) << qPrintable(target);
    }

    // The backup on a drive of its own, chosen as the destination, and the queue killed
    // at `killCount` random moments: while adding a card's worth of jobs (after a random
    // number of them was accepted, the journal's jobs resumed first) and while copying
    // (after a random time). Nothing is lost, and everything ends backed up once.
    void killAtRandomMoments(int killCount)
    {
        std::optional<BackupTestMount> drive = BackupTestMount::mount(dir.filePath(QStringLiteral("backup")), QStringLiteral("256m"));
        if (!drive)
            GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
        ASSERT_TRUE(QDir().mkpath(targets));
        ASSERT_TRUE(Destinations::shared().choose(targets).destination); // as when the backup folder is chosen
        Defaults::standard().sync(); // the runner reads the settings when it starts

        // Each round adds files of its own, so every target is added once.
        constexpr int perRound = 8;
        const QStringList files = QDir(sources).entryList(QDir::Files, QDir::Name);
        QRandomGenerator random(20'261'215);
        int kills = 0;
        for (int round = 0; kills < killCount && (round + 1) * perRound <= files.size(); ++round) {
            SCOPED_TRACE(round);
            const QString card = dir.filePath(QStringLiteral("cards/%1").arg(round));
            ASSERT_TRUE(QDir().mkpath(card));
            for (const QString &name : files.sliced(round * perRound, perRound))
                ASSERT_TRUE(QFile::copy(sources + QLatin1Char('/') + name, card + QLatin1Char('/') + name));
            const int acceptedBefore = int(accepted.size());
            kills += run({QStringLiteral("add"), card, targets, QString::number(perRound)}, acceptedBefore + int(random.bounded(1, perRound))) ? 0 : 1;
            expectNothingLost();
            if (kills < killCount)
                kills += run({QStringLiteral("resume")}, int(random.bounded(10, 150))) ? 0 : 1;
            expectNothingLost();
        }
        EXPECT_EQ(kills, killCount);
        ASSERT_TRUE(run({QStringLiteral("resume")}, 0));
        expectNothingLost();
        expectAllBackedUpOnce();
    }

    QTemporaryDir dir;
    QString sources = dir.filePath(QStringLiteral("primary/Shoot"));
    QString targets = dir.filePath(QStringLiteral("backup/Shoot"));
    QString journal = dir.filePath(QStringLiteral("support/Pending backups.txt"));
    QHash<QString, QByteArray> sourceBytes;
    QHash<QUuid, QString> accepted;
};
