// An ingest of one card with a backup drive, in a process of its own, for tests that kill
// it part-way.
//
//   ingest-runner SUPPORT CARD PRIMARY BACKUP [KILL_AFTER]
//       resumes the backup journal "Pending backups.txt" in SUPPORT, plans CARD against the
//       ledger "Ingest ledger.txt" there, and ingests it into PRIMARY with its backups
//       queued for BACKUP, printing "verified <primary copy>" for each file. With
//       KILL_AFTER the process kills itself with SIGKILL as the copy numbered KILL_AFTER
//       is in place, before its backup is journalled or the ledger records it.
// Once the card has ended and its backups have reported, it prints "state " and the card's
// state ("done" or "failed") and exits 0.
#include "KorveloCore/Ingest/Backup/BackupQueue.h"
#include "KorveloCore/Ingest/Planning/IngestPlanner.h"
#include "KorveloCore/Ingest/IngestRun.h"
#include "KorveloCore/Ingest/IngestRunFaults.h"

#include "Platform/Drives/Destinations.h"

#include <QCoreApplication>
#include <QDir>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <optional>

namespace {

void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

IngestRunFaults::Hooks killAfter(int copies)
{
    auto placed = std::make_shared<std::atomic<int>>(0);
    return {[placed, copies](const QString &) {
        if (++*placed == copies)
            std::raise(SIGKILL);
    }};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 5)
        return 2;
    const QString support = arguments[1];
    std::optional<IngestRunFaults::Scope> fault;
    if (arguments.size() > 5)
        fault.emplace(killAfter(arguments[5].toInt()));

    IngestLog::setFolder(support + QStringLiteral("/Ingest logs"));
    const auto queue = BackupQueue::create(support + QStringLiteral("/Pending backups.txt"));
    queue->schedule(true);
    const auto ledger = std::make_shared<IngestLedger>(support + QStringLiteral("/Ingest ledger.txt"));
    // Chosen as the user chooses them in the ingest window: a run writes only there.
    for (const QString &destination : {arguments[3], arguments[4]}) {
        QDir().mkpath(destination);
        if (!Destinations::shared().choose(destination).destination)
            return 3;
    }
    const IngestSettings settings(arguments[3], arguments[4], QStringLiteral("Job"),
                                  RenameTemplate(QStringLiteral("{original}")), QStringLiteral("Crash test"));
    const auto run = IngestRun::create(IngestPlanner::plan({arguments[2]}, settings, *ledger), settings, ledger);
    run->backupQueue = queue;
    run->onVerified = [](const PlannedCopy &, const QString &primary) { say(QStringLiteral("verified ") + primary); };

    bool finished = false;
    bool ended = false;
    const auto endWhenJudged = [&] {
        const SourceProgress::State state = run->progress(0).state;
        if (!finished || ended || state == SourceProgress::State::backingUp)
            return;
        ended = true;
        queue->waitUntilIdle();
        say(QStringLiteral("state ") + (state == SourceProgress::State::done ? "done" : "failed"));
        application.quit();
    };
    run->onProgress = [&](int, const SourceProgress &) { endWhenJudged(); };
    run->onFinished = [&](const std::optional<QString> &) {
        finished = true;
        endWhenJudged();
    };
    run->start();
    return application.exec();
}
