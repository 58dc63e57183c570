#pragma once

#include "Korvelo/Autotest/Autotest.h"
#include "KorveloCore/Ingest/Backup/BackupJob.h"

#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class IngestWindow;

// "--backupstresstest": floods a backup queue of its own (journal "pending.txt" in the
// working folder) with 3,000 verified copies of small files while the ingest window is
// open and listening to it, then prints how long the batch took and the longest the main
// thread went without answering meanwhile. A copy that never lands keeps the run waiting
// until the driver's limit, which ends it as a finding.
//
// Main thread only. Made as a child of the driver, so it ends with the run.
class BackupStress : public QObject
{
public:
    // The main thread's heartbeat, read rather than timed a second time: `restart` starts
    // a new measurement from now, `longest` gives the longest gap between two beats since.
    struct GapMeter
    {
        std::function<void()> restart;
        std::function<std::chrono::milliseconds()> longest;
    };

    static constexpr int copies = 3000;
    static constexpr qint64 fileSize = 20'000;

    BackupStress(Autotest &test, GapMeter meter);
    ~BackupStress() override;

    void start();

    // "3000 backups in 1.2 s; longest the app went without answering: 40 ms".
    static QString resultLine(double seconds, std::chrono::milliseconds longest);

private:
    QList<BackupJob> writeSources() const;

    Autotest &m_test;
    GapMeter m_meter;
    std::unique_ptr<IngestWindow> m_window;
};
