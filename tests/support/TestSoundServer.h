#pragma once

#include "tests/support/LoopbackDaemon.h"

#include <QTemporaryDir>

// A sound server of the test's own on loopback (PulseAudio), whose one output plays into
// nothing in real time; the test's process reaches it as its sound system while it runs.
// isRunning() is false and reason() says why when it can't start.
class TestSoundServer
{
public:
    TestSoundServer();
    ~TestSoundServer();

    bool isRunning() const { return m_daemon.isRunning(); }
    const QString &reason() const { return m_daemon.reason(); }

private:
    QTemporaryDir m_home; // the server's settings and runtime files, none in the user's
    LoopbackDaemon m_daemon;
};
