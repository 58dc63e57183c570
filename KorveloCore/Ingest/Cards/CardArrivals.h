#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <chrono>

class Volumes;

// Tells when a camera card goes in: a new mount that holds a card at once, or whose card
// folder (DCIM, or a video card's marker folder) appears within a few seconds of the mount,
// as on a drive whose folders are still being read or made when the desktop mounts it.
// A mount that is gone again, or holds no card by then, is left alone.
//
// Main thread only: it looks at each new mount from timers of the main thread's event
// loop, and emits there.
class CardArrivals : public QObject
{
    Q_OBJECT

public:
    // How long a new mount is looked at for its card folder, and how often.
    static constexpr std::chrono::milliseconds watchFor{5000};
    static constexpr std::chrono::milliseconds lookEvery{250};

    // Watches the mounts `volumes` reports; none when it is null.
    explicit CardArrivals(Volumes *volumes, QObject *parent = nullptr);

signals:
    void cardMounted(const QString &mountPoint);

private:
    void watch(const QString &mountPoint);
    void look(const QString &mountPoint, quint64 watch, int looksLeft);

    // The mount points being watched, each with the number of the watch that looks at it:
    // a drive mounted again at the same place starts a new watch, and the old one ends.
    QHash<QString, quint64> m_watching;
    quint64 m_watches = 0;
};
