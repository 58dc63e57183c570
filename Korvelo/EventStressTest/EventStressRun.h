#pragma once

#include "Korvelo/EventStressTest/StressState.h"
#include "Korvelo/EventStressTest/StressSwitches.h"
#include "KorveloCore/Ingest/Settings/SourceFile.h"
#include "KorveloCore/Projects/Project.h"
#include "Platform/Drives/DiskImages.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

class Autotest;
class IngestModel;
class IngestWindow;
class QTimer;

// A whole event day rehearsed in the running program: cards handed in to fresh ingest
// windows one group after another, copied into a test project with a backup on a backup
// drive that may be pulled out and plugged back in, a card pulled in the middle of its
// copy and handed in again at the end, and all the while a culling timer changing ratings
// and colour classes on the contact sheet. It measures main-thread stalls, the slowest
// culling change and peak memory, waits for the backup, audits cards, project and backup
// by SHA-256 (StressAudit) and ends the run through the driver: status 1 when anything
// was lost, differs, timed out, could not be pulled or failed to copy.
//
// Its pieces live by topic: EventStressRun.cpp (set-up, timers, the backup drive),
// _HandIn.cpp (handing in, plan, blockers, start), _Copy.cpp (copy watch, card pull) and
// _End.cpp (backup wait, culling summary, audit).
//
// The stalls are read from the program's own heartbeat, not a second timer.
//
// Main thread only, but for the disk-image calls and the audit, which run on the global
// thread pool and hand back to the main thread. No step blocks the main thread.
class EventStressRun : public QObject
{
public:
    struct Folders
    {
        QString root;       // where the test project "EventStress" is made
        QString backupRoot; // where its backup folder is made, on the backup drive
        QString out;        // test ledger, backup journal, ingest logs
        QStringList cards;  // the card folders (mount points of the card images)
    };

    // Hands a call to the program's main-thread heartbeat (every 20 ms), which makes it
    // with the time of each beat from then on.
    using Heartbeat = std::function<void(std::function<void(StressState::Clock::time_point beat)> observer)>;

    // Lives as the driver's child, for the rest of the process.
    EventStressRun(Autotest &test, Folders folders, StressSwitches switches, Heartbeat heartbeat);
    ~EventStressRun() override;

    // The set-up, then everything else from the main loop.
    void start();

    // "%6.1fs": seconds since the run began.
    QString runTime() const;

private:
    // One hand-in of a group of cards, passed down its chain of steps.
    struct HandIn
    {
        QPointer<IngestWindow> window;
        QString label;
        int number = 0;
        QStringList cards;
        StressState::Clock::time_point start;
        int planChecks = 1;
        int blockedChecks = 0;
        bool pulled = false;
        // The card was really taken out (its copy's failures are what the pull rehearses).
        bool takenOut = false;
    };
    using HandInPtr = std::shared_ptr<HandIn>;

    // ---- Set-up and timers (EventStressRun.cpp) ----
    Project testProject(const QDateTime &earliest, const QDateTime &latest) const;
    void nameCameraOwners() const;
    void startTimers();
    void progress();
    void cull();
    void scheduleBackupPull();
    void pullBackupDrive(const QString &drive);
    void stamped(const QString &text) const;

    // ---- Hand-ins (EventStressRun_HandIn.cpp) ----
    void handIn();
    void startHandIn(const QStringList &cards, int number);
    void switchCopyTo(int number) const;
    void whenPlanned(const HandInPtr &handIn);
    void whenUnblocked(const HandInPtr &handIn);
    void startNow(const HandInPtr &handIn);
    bool addToFirstDay(const HandInPtr &handIn);
    void clockDone(const HandInPtr &handIn);
    static IngestModel *modelOf(const HandInPtr &handIn);

    // ---- Copy watch and card pull (EventStressRun_Copy.cpp) ----
    void whenCopied(const HandInPtr &handIn);
    bool shouldPull(const HandIn &handIn, const IngestModel &model) const;
    void pullCard(const HandInPtr &handIn);
    void cardBack(const HandIn &pulled, const std::optional<QString> &detachFailure, const DiskImages::Outcome &attached);
    void reportCopy(const HandIn &handIn, const IngestModel &model);

    // ---- End of the event (EventStressRun_End.cpp) ----
    void finish();
    void waitBackup();
    void freeRoomWithFiller(int waiting);
    void windDown();
    void summarise();
    void auditAndEnd();

    Autotest &m_test;
    const Folders m_folders;
    const StressSwitches m_switches;
    StressState m_state;
    StressState::Clock::time_point m_runStart;
    Project m_project;
    QList<QList<SourceFile>> m_cardFiles;
    int m_handedIn = 0;
    QStringList m_pulledCards;
    // Card pulls whose card is not back yet; the event ends only once each is back (or
    // could not be put back), so a card out of its reader at the last hand-in still comes
    // in again.
    int m_pullsUnderway = 0;
    bool m_waitingForPutBack = false;
    std::vector<std::unique_ptr<IngestWindow>> m_windows;
    const Heartbeat m_heartbeat;
    QTimer *m_progress = nullptr;
    QTimer *m_culling = nullptr;
    // The backup wait.
    int m_lastWaiting = -1;
    StressState::Clock::time_point m_lastChange;
    bool m_fillerUsed = false;
};
