#pragma once

#include "tests/KorveloCore/Ingest/IngestRunFixture.h"

#include "KorveloCore/Ingest/Backup/BackupJournal.h"
#include "KorveloCore/Ingest/Planning/IngestLedgerFormat.h"

#include <QCryptographicHash>
#include <QProcess>

// An ingest of a card with a backup drive run by the ingest-runner process, killed and
// started again, and the checks that nothing a crash leaves behind is lost or doubled.
// Defined in the header so the slow suite shares it.
class IngestCrashFixture : public IngestRunFixture
{
protected:
    QString support() const { return m_temp.filePath("support"); }
    QString backup() const { return m_temp.filePath("Backup"); }

    // One run of the ingest process, ended by its own SIGKILL as copy `killAfter` is in
    // place, or by the test once it has reported `stopAfterVerified` files. The card's
    // final state ("done" or "failed"), or none when the process was killed.
    std::optional<QString> ingest(std::optional<int> killAfter = std::nullopt,
                                  std::optional<int> stopAfterVerified = std::nullopt)
    {
        QProcess runner;
        QStringList arguments{support(), card(), primary(), backup()};
        if (killAfter)
            arguments.append(QString::number(*killAfter));
        runner.start(QStringLiteral(INGEST_RUNNER), arguments);
        EXPECT_TRUE(runner.waitForStarted());
        std::optional<QString> state;
        int verified = 0;
        while (runner.state() != QProcess::NotRunning || runner.canReadLine()) {
            if (!runner.canReadLine() && !runner.waitForReadyRead(60'000) && runner.state() == QProcess::Running) {
                ADD_FAILURE() << "the ingest process said nothing for a minute";
                break;
            }
            while (runner.canReadLine()) {
                const QString line = QString::fromUtf8(runner.readLine()).trimmed();
                if (line.startsWith("state "))
                    state = line.mid(6);
                if (line.startsWith("verified ") && ++verified == stopAfterVerified)
                    runner.kill();
            }
        }
        runner.waitForFinished();
        if (runner.exitStatus() == QProcess::CrashExit) {
            EXPECT_FALSE(state) << "a killed run judged its card " << state->toStdString();
            return std::nullopt;
        }
        EXPECT_EQ(runner.exitCode(), 0) << runner.readAllStandardError().toStdString();
        return state;
    }

    // What a crash must never lose: every copy the ledger vouches for is backed up with its
    // bytes, or its backup job is pending in the journal.
    void expectEveryRecordedCopyBackedUpOrPending()
    {
        QSet<QString> pending;
        for (const BackupJob &job : BackupJournal::parse(contents(support() + "/Pending backups.txt")).jobs)
            pending.insert(job.source);
        const QHash<QString, QStringList> recorded =
            IngestLedgerFormat::parse(contents(support() + "/Ingest ledger.txt"));
        for (const QStringList &paths : recorded) {
            for (const QString &path : paths) {
                const QString mirrored = backup() + path.mid(primary().size());
                if (!pending.contains(path)) {
                    EXPECT_EQ(digest(mirrored), digest(path)) << "neither backed up nor pending: " << path.toStdString();
                }
            }
        }
    }

    // Every card file's bytes exactly once on the primary drive and once on the backup;
    // nothing else there but a crash's hidden temporaries.
    void expectEveryCardFileOnBothDrivesOnce()
    {
        QHash<QByteArray, QString> cardFiles;
        for (const QString &name : filesBelow(card()))
            cardFiles.insert(digest(card() + "/" + name), name);
        for (const QString &drive : {primary(), backup()}) {
            QHash<QByteArray, QStringList> copies;
            for (const QString &name : filesBelow(drive)) {
                if (!QFileInfo(name).fileName().startsWith('.'))
                    copies[digest(drive + "/" + name)].append(name);
            }
            for (auto it = cardFiles.cbegin(); it != cardFiles.cend(); ++it) {
                EXPECT_EQ(copies.value(it.key()).size(), 1)
                    << it.value().toStdString() << " in " << drive.toStdString() << ": "
                    << copies.value(it.key()).join(", ").toStdString();
            }
            for (auto it = copies.cbegin(); it != copies.cend(); ++it)
                EXPECT_TRUE(cardFiles.contains(it.key())) << "not a card file: " << it->join(", ").toStdString();
        }
    }

    static QByteArray digest(const QString &path)
    {
        return QCryptographicHash::hash(contents(path), QCryptographicHash::Sha256);
    }
};
