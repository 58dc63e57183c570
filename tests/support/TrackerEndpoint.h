#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A Tracker 3 endpoint of the test's own on its session bus, over a fresh database in the
// file miner's ontology: a real index for the desktop search to ask. Suites that use it
// live in a desktop/ folder, which gives each case a session bus of its own.
class TrackerEndpoint
{
public:
    // "org.korvelo.TestIndex" and the process id.
    TrackerEndpoint();
    ~TrackerEndpoint();

    // Starts the endpoint and waits until it holds its bus name; false (with the reason
    // in failure()) when it never does.
    bool start();
    QString failure() const { return m_failure; }
    // Runs a SPARQL update against the database; false (with the reason) when refused.
    bool update(const QString &sparql);

    const QString service;

private:
    QTemporaryDir m_database;
    QProcess m_endpoint;
    QString m_failure;
};
