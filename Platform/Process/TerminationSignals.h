#pragma once

#include "Platform/Files/FileDescriptor.h"

#include <QObject>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP turned into a Qt signal on the main thread, so that a
// process ended by the session, a terminal or `kill` still runs its orderly quit (saving
// and flushing) instead of dying where it stands. A signal handler may only call
// async-signal-safe functions, so the handler writes the signal's number into a pipe
// (the "self-pipe" trick) and a QSocketNotifier reads it back on the main thread.
//
// One instance per process, made on the main thread; its destructor puts the default
// handlers back.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    // False when the pipe or a handler could not be set up (the reason is logged); the
    // signals then keep their default action.
    bool isInstalled() const { return m_installed; }

signals:
    // On the main thread, once per signal received; `number` is SIGTERM, SIGINT or SIGHUP.
    void received(int number);

private:
    void readPending();

    FileDescriptor m_readEnd;
    FileDescriptor m_writeEnd;
    QSocketNotifier *m_notifier = nullptr;
    bool m_installed = false;
};
