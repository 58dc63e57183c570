#pragma once

#include "KorveloCore/Ingest/Planning/IngestLedger.h"
#include "KorveloCore/Ingest/IngestLog.h"
#include "KorveloCore/Ingest/Settings/IngestSettings.h"
#include "KorveloCore/Ingest/Settings/SourcePlan.h"
#include "KorveloCore/Ingest/SourceProgress.h"
#include "Platform/Drives/DestinationFolder.h"
#include "Platform/Desktop/Notifications.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class BackupQueue;
struct BackupJob;

// One ingest: copies every planned file of every card, with verification, to the
// destinations, journals its backup job and then records the copy in the ledger, hands it
// to the callbacks, keeps each card's progress, notices a pulled card and writes the
// ingest log at the end. A card's earlier copies whose backups went missing (its plan's
// `backups`) are backed up again: with a backup queue they are queued, or waited for while
// a job for them is still pending; without, the card copies them itself. All cards copy at once, each on a thread of its own with filesInFlight
// files in flight. A failed file never stops the run.
//
// Made with create(), configured, then started once from the main thread. The run keeps
// itself alive until its last card has ended; the backup results keep updating the cards
// for as long as the owner holds it.
//
// Thread safety: `m_lock` guards progress, cancelled, the arrivals, xxh64, lastSent and
// the unjournalled jobs, and is never held while copying, calling a callback or taking
// another lock; the log and the ledger guard themselves; `m_waitingLock` guards the
// waiting backups and is released before `m_lock` is taken.
class IngestRun : public std::enable_shared_from_this<IngestRun>
{
public:
    static constexpr int filesInFlight = 4;

    using ProgressCallback = std::function<void(int card, const SourceProgress &progress)>;
    using FinishedCallback = std::function<void(const std::optional<QString> &log)>;
    using VerifiedCallback = std::function<void(const PlannedCopy &copy, const QString &primary)>;
    using VerifiedCopiesCallback = std::function<void(const PlannedCopy &copy, const QStringList &targets)>;

    static std::shared_ptr<IngestRun> create(QList<SourcePlan> plans, IngestSettings settings,
                                             std::shared_ptr<IngestLedger> ledger);
    ~IngestRun();
    IngestRun(const IngestRun &) = delete;
    IngestRun &operator=(const IngestRun &) = delete;

    // Set before start(). onProgress and onFinished run on the main thread; onVerified
    // and onVerifiedCopies on the copying thread, several at once.
    ProgressCallback onProgress;
    FinishedCallback onFinished;
    VerifiedCallback onVerified;
    VerifiedCopiesCallback onVerifiedCopies;
    // With a queue and a backup destination, files are copied to the primary destination
    // only and their backups are queued; without, every copy writes both at once.
    std::shared_ptr<BackupQueue> backupQueue;

    // Main thread, once. Returns once the cards' threads are running.
    void start();
    // Files not yet begun are skipped; copies under way finish. Any thread.
    void cancel();
    // At the program's end: cancels every run and waits up to `limit` for their cards'
    // threads to end; whether they did. Main thread.
    static bool cancelAll(std::chrono::milliseconds limit);

    const QList<SourcePlan> &plans() const { return m_plans; }
    const IngestSettings &settings() const { return m_settings; }
    SourceProgress progress(int card) const;
    QHash<QString, quint64> xxh64Snapshot() const;
    const QString &runID() const { return m_runID; }
    QStringList logLines() const { return m_log.lines(); }

    // Writes the log; its path, or none when the write failed.
    std::optional<QString> writeLog() const;

private:
    IngestRun(QList<SourcePlan> plans, IngestSettings settings, std::shared_ptr<IngestLedger> ledger);

    QStringList destinations() const;
    // Opens the destinations this run writes into (openDestination), logging each one and
    // why nothing is written to one that is not there.
    void openDestinations(const QStringList &destinations);
    // Whether `destination` is there; opened and kept when the run writes into it.
    bool openDestination(const QString &destination, bool writtenByRun);
    // The places of `copy` in the destinations the card writes; none, with the copy
    // failed and logged, when a destination is not there or a folder can't be made.
    std::optional<std::vector<DestinationFolder::Place>> placesOf(int card, const PlannedCopy &copy);
    // The first of the `written` opened destinations whose drive is no longer where it was.
    std::optional<qsizetype> destinationGone(qsizetype written) const;
    // `name`'s path below the chosen folder of the destination at `destination`.
    QString belowChosen(qsizetype destination, const QString &name) const;
    // The destinations a card's files are copied to; the backup's is left to the queue.
    QStringList copiedTo(const QStringList &destinations) const;
    void sweepLeftovers(int card, const QStringList &destinations) const;
    void runCard(int card, const QStringList &destinations);
    void copyFile(int card, int index, const QStringList &destinations);
    // Logs a file that was not copied and counts it among the card's failures.
    void fileFailed(int card, const PlannedCopy &copy, const QString &description);
    void recordCopy(int card, int index, const QString &digest, const QStringList &targets, bool queued);
    void queueBackup(int card, const PlannedCopy &copy, const QString &primary, const std::optional<QString> &digest);
    void takeOverBackups();
    void makeMissingBackup(int card, int index);
    void copyMissingBackup(int card, const PlannedCopy &copy, const QString &primary);
    std::optional<int> cardOf(const BackupJob &job) const;
    // Logs a backup the run could not hand to the queue or make itself, and lists it among
    // the card's backup failures.
    void backupFailed(int card, const QString &target, const QString &error);
    // The text of a failed backup in a card's `backupFailures`.
    static QString backupFailure(const QString &target, const QString &error);
    void endCard(int card);
    void cardsEnded();
    void update(int card, bool quiet, const std::function<void(SourceProgress &)> &change);
    void backupDone(const Notification &notification);
    // Whether a card (a drive's root or a folder) has gone away.
    bool sourceGone(int card) const;

    const QList<SourcePlan> m_plans;
    QList<bool> m_cardMounted; // per card: its root was a mount point when the run was made
    const IngestSettings m_settings;
    const std::shared_ptr<IngestLedger> m_ledger;
    const QString m_runID;
    IngestLog m_log;

    // Per destination, in the order of destinations(): the chosen folder it lies in,
    // opened for the cards' copies, or why nothing is written to it (`m_refusals`), and
    // its path below that folder. Made in start() before the cards' threads, read-only
    // while they run, closed once they have ended so the drives can be ejected.
    std::vector<std::optional<DestinationFolder>> m_opened;
    QStringList m_refusals;
    QStringList m_belowChosen;

    mutable std::mutex m_lock;
    QList<SourceProgress> m_progress;
    QList<QList<bool>> m_arrived;
    bool m_cancelled = false;
    QHash<QString, quint64> m_xxh64;
    QHash<int, std::chrono::steady_clock::time_point> m_lastSent;
    // Jobs the journal refused: counted as failed backups, so their results are not counted.
    QSet<QUuid> m_unjournalled;
    int m_cardsRunning = 0;

    std::mutex m_waitingLock;
    QSet<QString> m_waitingBackups;

    // Per card, the backups its plan found missing with no job pending: made in start()
    // before the cards' threads, read-only afterwards.
    QList<QList<PlannedCopy>> m_missingBackups;
    // Backup targets whose pending job, queued before this run, a card waits for, with
    // the card. Main thread only, like the results that end them.
    QHash<QString, int> m_adoptedBackups;

    // The run's observation of the backup queue's notices, ended with the run.
    std::optional<Notifications::Token> m_backupObserver;
};
