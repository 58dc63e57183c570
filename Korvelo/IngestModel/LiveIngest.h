#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <optional>

class FileEvents;
class IngestModel;

// Live Ingest: after an ingest of folders the model goes on watching them; once new photos
// have settled (no change for liveSettleMs after the newest file event) it reads the
// folders again and starts another ingest, which copies only what is new. It drives the
// model through the model's own public interface, as the window would.
//
// Threads: main thread only.
class LiveIngest : public QObject
{
    Q_OBJECT

public:
    // How long after the newest file event the folders are read again.
    static constexpr int liveSettleMs = 3000;
    // How long the watch gathers file events before it reports them.
    static constexpr int watchLatencyMs = 500;

    explicit LiveIngest(IngestModel &model);
    ~LiveIngest() override;

    // The line the window shows while watching; none otherwise.
    const std::optional<QString> &status() const { return m_status; }
    bool isWatching() const { return m_watch != nullptr; }
    const QStringList &folders() const { return m_folders; }
    // New photos copied by the rounds since watching began.
    int copied() const { return m_copied; }
    // A round is under way: the folders are being read again and ingested.
    bool isRound() const { return m_round; }
    bool isSettling() const { return m_timer.isActive(); }
    // How long after it was reported the last change scheduled the next round: the settle
    // time less what the watch's latency has already waited of it.
    int settleInterval() const { return m_timer.interval(); }
    // Tests shorten the settle time; the program keeps liveSettleMs.
    void setSettleTime(int milliseconds) { m_settleMs = milliseconds; }

    // Ends watching; the window calls it as it closes.
    void stop();
    // A run ended: a round adds what it copied, else watching begins (when wanted).
    void runEnded();
    // The folders of a round have been read: its ingest starts.
    void startRoundWhenRead();

signals:
    void statusChanged();
    // A watched folder changed and the settle time began again.
    void settling();
    // A round began: the folders are read again and ingested.
    void roundStarted();

private:
    void start();
    void changed();
    void settleFor(qint64 milliseconds);
    void settled();
    void updateStatus();
    void setStatus(const std::optional<QString> &status);

    IngestModel &m_model;
    std::unique_ptr<FileEvents> m_watch;
    QTimer m_timer;
    int m_settleMs = liveSettleMs;
    QStringList m_folders;
    int m_copied = 0;
    bool m_round = false;
    std::optional<QString> m_status;
};
