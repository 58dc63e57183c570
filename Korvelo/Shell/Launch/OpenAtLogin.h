#pragma once

#include <QDateTime>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Whether this launch happened at login, when the program starts quietly: no window
// until the user reopens it, backups resuming in the background. The login item is the
// autostart entry "korvelo.desktop"; it passes "--login-launch", by which the session's
// start is told apart from a start by hand.
namespace OpenAtLogin {

inline const QString entryFileName = QStringLiteral("korvelo.desktop");
inline const QString loginArgument = QStringLiteral("--login-launch");

// What decides a login launch, gathered once.
struct Launch
{
    QProcessEnvironment environment;
    QStringList arguments;
    // Whether the autostart entry is there and enabled.
    bool registered = false;
    // The start of the user's latest login, asked only when needed.
    std::function<std::optional<QDateTime>()> loginTime;
    QDateTime now;
};

// A login launch when "KV_SIMULATE_LOGIN" is set (to any value, also empty); otherwise,
// only while registered, when the autostart entry's argument is present or the user
// logged in less than 120 seconds ago (a login time in the future counts).
bool isLoginLaunch(const Launch &launch);

// Decides once, before launching finishes, from this process's environment, command
// line, autostart entry and login time.
void noteLaunch();

bool launchedAtLogin();

// Whether the autostart entry exists, is enabled and starts this executable. Read afresh
// every time: the user may change it in the desktop's own settings.
bool isRegistered();

// Writes (true) or removes (false) the autostart entry. Throws Korvelo::Error, whose
// sentence is what the user reads.
void set(bool on);

} // namespace OpenAtLogin
