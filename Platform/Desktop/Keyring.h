#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <optional>

// Passwords kept in the desktop's keyring (the Secret Service), never in a file of ours.
// The keyring answers over the session bus, so every call returns at once and reports
// later on the calling thread's event loop; that thread must run one. Without a keyring
// (no session bus, no Secret Service, a locked collection the user won't open) the calls
// report failure rather than wait.
namespace Keyring {

// Stores `password` as the item of `account` under `service`, replacing an earlier one;
// none removes the item (an item already absent counts as removed). `done` gets whether
// the keyring now holds what was asked.
void store(const QString &service, const QString &account, const std::optional<QString> &password,
           std::function<void(bool succeeded)> done);

// What asking for an item found. A caller that would replace a missing item must tell
// "no such item" from "no keyring to ask" (none running, refused): replacing an item it
// merely couldn't see would lose it. A locked keyring whose password prompt was refused
// hides the item it holds, so it is said apart, as is a keyring that took the question
// and gave no answer in time (its prompt left open, a stalled daemon): the caller can say
// why it gave up.
struct Lookup
{
    enum class Outcome { found, noItem, unavailable, noAnswer, locked };
    Outcome outcome = Outcome::unavailable;
    QString password; // when found
};

// The item of `account` under `service`, and which of the outcomes the answer was.
void lookUp(const QString &service, const QString &account, std::function<void(Lookup)> answered);

// The password of `account` under `service`; none when there is no such item or no
// keyring answered.
void read(const QString &service, const QString &account, std::function<void(std::optional<QString> password)> found);

// What storing found: done, refused by a keyring that answered, no keyring to ask, or a
// keyring that took the question and gave no answer in time. True only when done.
struct Stored
{
    enum class Outcome { stored, refused, unavailable, noAnswer };
    Outcome outcome = Outcome::unavailable;
    explicit operator bool() const { return outcome == Outcome::stored; }
};

// The same two, waiting for the answer in a local event loop of the calling thread; the
// main thread's loop must be free to turn (it dispatches the keyring's replies), so a
// background thread may call these while the main thread runs, and the main thread
// itself. For code that must have the answer before going on (sending an e-mail). Each
// waits answerLimit() for a keyring that keeps quiet, and then gives up (storeNow and
// lookUpNow noAnswer, readNow none), dropping its late answer; but not while the keyring
// is asking the user (its password prompt is open): the user answering a prompt is no
// keyring that doesn't answer, so the wait goes on until the prompt ends.
Stored storeNow(const QString &service, const QString &account, const std::optional<QString> &password);
std::optional<QString> readNow(const QString &service, const QString &account);
Lookup lookUpNow(const QString &service, const QString &account);

// Whether the keyring is asking the user something now: a password prompt of the
// desktop's keyring is open.
bool prompting();

// How long the waiting calls wait: the setting "keyringWaitSeconds", 30 seconds when it
// is unset or not above zero.
std::chrono::seconds answerLimit();

} // namespace Keyring
