// A backup queue in a process of its own, for tests that kill it part-way.
//
//   backup-queue-runner JOURNAL add SOURCES TARGETS COUNT
//       resumes the journal, then adds one job per file "IMG_<n>.<ext>" of SOURCES
//       (n from 0 to COUNT - 1; ".xmp" files without hash, the rest with their digest), a
//       few at a time, printing "added <id> <target>" once each add() has returned;
//   backup-queue-runner JOURNAL resume
//       carries on with the journal's jobs.
// Either way it waits for every copy, prints "idle" and exits 0.
//   backup-queue-runner JOURNAL crash SOURCES TARGETS COUNT
//       adds the jobs as "add" does, but on hold, then kills itself with SIGKILL: its
//       journal holds every job and none was copied.
#include "KorveloCore/Ingest/Backup/BackupQueue.h"
#include "KorveloCore/VerifiedCopy/VerifiedCopy.h"

#include <QCoreApplication>
#include <QDir>

#include <csignal>
#include <cstdio>

namespace {

BackupJob jobFor(const QString &source, const QString &targets)
{
    const QString target = targets + QLatin1Char('/') + QFileInfo(source).fileName();
    const qint64 size = QFileInfo(source).size();
    if (source.endsWith(QLatin1String(".xmp")))
        return BackupJob(source, target, std::nullopt, std::nullopt, size);
    return BackupJob(source, target, VerifiedCopy::hashFromDisk(source), QStringLiteral("RUN|0"), size);
}

void addAll(BackupQueue &queue, const QString &sources, const QString &targets, int count)
{
    const QStringList files = QDir(sources).entryList(QDir::Files, QDir::Name);
    QList<BackupJob> batch;
    for (int i = 0; i < count && i < files.size(); ++i) {
        batch.append(jobFor(sources + QLatin1Char('/') + files[i], targets));
        if (batch.size() < 1 + i % 3 && i + 1 < count)
            continue;
        queue.add(batch);
        for (const BackupJob &job : std::as_const(batch))
            std::printf("added %s %s\n", qPrintable(job.idText()), qPrintable(job.target));
        std::fflush(stdout);
        batch.clear();
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 3)
        return 2;
    const std::shared_ptr<BackupQueue> queue = BackupQueue::create(arguments[1]);
    queue->schedule(true);
    const bool crash = arguments[2] == QLatin1String("crash");
    if (crash)
        queue->hold();
    if ((crash || arguments[2] == QLatin1String("add")) && arguments.size() == 6)
        addAll(*queue, arguments[3], arguments[4], arguments[5].toInt());
    if (crash)
        std::raise(SIGKILL);
    queue->waitUntilIdle();
    std::printf("idle\n");
    std::fflush(stdout);
    return 0;
}
