#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// The desktop's own file miner (tracker-miner-fs) on the test's session bus, indexing only
// `folder` into a database of its own, as it indexes a user's photos. Its extractor reads
// the files' embedded metadata. Suites that use it live in a desktop/ folder, which gives
// each case a session bus of its own. The miner leaves folders under /tmp alone, so the
// folder must lie elsewhere (see indexableFolder()).
class TrackerMiner
{
public:
    explicit TrackerMiner(QString folder);
    ~TrackerMiner();

    // A fresh temporary folder the miner will index, in /var/tmp.
    static QString indexableFolder();

    // Starts the miner and waits until it holds its bus name; false (with the reason in
    // failure()) when it never does.
    bool start();
    QString failure() const { return m_failure; }

    const QString service = QStringLiteral("org.freedesktop.Tracker3.Miner.Files");

private:
    QString m_folder;
    QTemporaryDir m_home;
    QProcess m_miner;
    QString m_failure;
};
