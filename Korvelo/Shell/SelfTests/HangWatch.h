#pragma once

#include "Korvelo/Shell/SelfTests/StallTracker.h"
#include "Platform/Process/StackSampler.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class QThread;
class QTime;
class QTimer;

// Measures how long the main thread stops answering: a main-thread heartbeat every 20 ms
// and a watcher thread of its own that writes every stall over 0.1 s to the hang log,
// running a stack sampler once into a file beside the log when a stall passes 1.5 s.
// Other parts add time-stamped notes to the same log. Switched on by "KV_HANG_LOG".
//
// Threads: made, started and ended on the main thread; note() from any thread. Log lines
// from the main and watcher threads are appended whole under one lock.
class HangWatch
{
public:
    // Writes the header as the whole log, replacing any file there; a log that can't be
    // written drops every later line, silently.
    explicit HangWatch(QString log);
    // Stops the heartbeat and ends the watcher thread.
    ~HangWatch();

    // Begins the heartbeat and the watcher. Once.
    void start();

    // Called on the main thread with the time of every heartbeat, for a reading of its own
    // (the event rehearsal's stalls). Main thread; one observer.
    void onBeat(std::function<void(StallTracker::Clock::time_point beat)> observer) { m_beatObserver = std::move(observer); }

    // Appends "HH:mm:ss.SSS  -- " and `text`.
    void note(const QString &text);

    // The longest the main thread went between two beats since the last restart (or
    // the start), for a run that reports how long the program stopped answering.
    void restartGapMeter();
    std::chrono::milliseconds longestGap();

    const QString &log() const { return m_log; }
    // The sample file of a sampling at `localTime`: beside the log, "<log name>-sample-
    // HHmmss.txt".
    QString sampleFile(const QTime &localTime) const;

    // The running watch, or none; set once by the start-up.
    static HangWatch *shared();
    static void setShared(std::unique_ptr<HangWatch> watch);
    // note() on the running watch; nothing without one.
    static void noteIfWatching(const QString &text);

    static constexpr std::chrono::milliseconds heartbeat{20};

private:
    void watch();
    void passOnce(StallTracker &tracker);
    void write(const QString &text);
    void sample();

    const QString m_log;
    const StackSampler m_sampler;
    std::mutex m_beatLock;
    StallTracker::Clock::time_point m_beat;
    // The first beat after the main thread's last gap above the opening mark.
    std::optional<StallTracker::Clock::time_point> m_resumed;
    StallTracker::Clock::duration m_longestGap{0};
    std::mutex m_writeLock;
    std::unique_ptr<QTimer> m_timer;
    std::function<void(StallTracker::Clock::time_point)> m_beatObserver;
    std::unique_ptr<QThread> m_watcher;
    std::mutex m_stopLock;
    std::condition_variable m_stopped;
    bool m_stopping = false;
};
