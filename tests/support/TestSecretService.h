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

    // What becomes of the password prompt a locked keyring shows: left open on the test's
    // screen (no one types), or refused at once (no window can be opened for it, as when
    // the user presses Cancel).
    enum class PasswordPrompt { leftOpen, refused };

    // Locks every collection, as the desktop does when the screen locks: the next question
    // about an item makes the keyring ask for its password. Says whether the keyring took
    // the order.
    bool lock(PasswordPrompt prompt);

    // Ends a password prompt left open, as the user dismissing it does (the destructor
    // ends one still open).
    void endPrompt();

private:
    void signalDaemon(int signal);

    QProcess m_daemon;
    bool m_running = false;
    bool m_promptLeftOpen = false;
};
