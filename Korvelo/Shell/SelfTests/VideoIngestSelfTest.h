#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <functional>

class HostedWindow;
class VideoIngestModel;

// The built-in run of the video ingest window: its cards are read, listed with the roll
// each gets, copied into a test folder with their reports, and each card's result and
// every timeline printed. A card that is still unread when the time limit is up is named,
// and the run fails: a missing folder must not hold the run up for ever.
class VideoIngestSelfTest : public QObject
{
    Q_OBJECT

public:
    // `shots` is where snapshots of the window go; none when empty. With `projectShot`
    // the run only draws the window in project mode and copies nothing.
    VideoIngestSelfTest(const QString &out, const QStringList &cards, std::chrono::milliseconds readLimit,
                        QObject *parent = nullptr);
    ~VideoIngestSelfTest() override;

    QString shots;
    bool projectShot = false;
    std::function<void(const QString &line)> print;
    std::function<void(int status)> quit;

    void start();
    HostedWindow *window() const;

private:
    bool allRead() const;
    void readOrGiveUp();
    void listAndCopy();
    void awaitEnd();
    void printResults();
    void snapshot(const QString &name) const;
    void pollAgain(void (VideoIngestSelfTest::*step)());

    QPointer<HostedWindow> m_window;
    VideoIngestModel *m_model = nullptr;
    const std::chrono::milliseconds m_readLimit;
    QElapsedTimer m_reading;
};
