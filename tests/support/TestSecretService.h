#pragma once

#include <QProcess>

// A real Secret Service for one test: the desktop keyring daemon on the test's own session
// bus, its login keyring made and unlocked with a password on standard input, so no
// prompt ever shows. Stopped when destroyed; isRunning() says whether it answered.
class TestSecretService
{
public:
    TestSecretService();
    ~TestSecretService();
    TestSecretService(const TestSecretService &) = delete;
    TestSecretService &operator=(const TestSecretService &) = delete;

    bool isRunning() const { return m_running; }

    // Stops the daemon where it stands: it keeps its name on the bus and takes questions
    // but answers none, as a keyring waiting at its first-use prompt does. resume() (and
    // the destructor) lets it go on.
    void stall();
    void resume();

private:
    void signalDaemon(int signal);

    QProcess m_daemon;
    bool m_running = false;
};
