#pragma once

#include <QString>

#include <functional>

// "--keychaintest": whether the mail accounts' passwords can be kept in the keyring. A
// test account's password is stored, overwritten, read back and removed again, so two
// runs in a row find the same keyring.
namespace KeychainSelfTest {

struct Result
{
    bool saved = false;
    bool savedAgain = false;
    // The overwriting password came back.
    bool readBack = false;
    // Nothing was found once the password was removed.
    bool removed = false;

    bool passed() const { return saved && savedAgain && readBack && removed; }
    // "keychaintest: saved true, saved again true, read back true, removed true"
    QString line() const;
};

// Runs the checks; `finished` gets the result on this thread's event loop.
void run(std::function<void(const Result &)> finished);

// Runs the checks, prints the line and ends the process: 0 when every check held, else 1
// (a broken keyring must not pass). The quit handlers don't run, so no session is saved.
void runAndExit();

} // namespace KeychainSelfTest
