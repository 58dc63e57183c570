/*
 * Decides whether the session started the program and manages the autostart entry behind that
 * decision. noteLaunch() gathers the facts, isLoginLaunch() judges them without touching shared
 * state, and launchedAtLogin() returns the stored answer, which is false until noteLaunch() has
 * run.
 */
#include "Korvelo/Shell/Launch/OpenAtLogin.h"

#include "Platform/Desktop/AutostartEntry.h"
#include "Platform/Desktop/LoginRecords.h"

#include <QCoreApplication>

namespace OpenAtLogin {

namespace {

bool atLogin = false;

// A session starts its autostart programs within moments of the login; a start by hand
// that soon after is taken for one too.
constexpr double loginWindowSeconds = 120;

} // namespace

bool isLoginLaunch(const Launch &launch)
{
    if (launch.environment.contains(QStringLiteral("KV_SIMULATE_LOGIN")))
        return true;
    // Without an enabled entry the session can't have started the program, so a recent login
    // proves nothing.
    if (!launch.registered)
        return false;
    if (launch.arguments.mid(1).contains(loginArgument))
        return true;
    const std::optional<QDateTime> login = launch.loginTime ? launch.loginTime() : std::nullopt;
    // A login 90 s ago gives 90 < 120 and counts; one 120 s ago doesn't. An unknown login time
    // counts as a start by hand.
    return login && login->msecsTo(launch.now) / 1000.0 < loginWindowSeconds;
}

void noteLaunch()
{
    if (isLoginLaunch({QProcessEnvironment::systemEnvironment(), QCoreApplication::arguments(), isRegistered(),
                       &LoginRecords::latestLogin, QDateTime::currentDateTimeUtc()}))
        atLogin = true;
}

bool launchedAtLogin()
{
    return atLogin;
}

bool isRegistered()
{
    return AutostartEntry::isEnabled(entryFileName, QCoreApplication::applicationFilePath());
}

void set(bool on)
{
    if (on)
        AutostartEntry::write(entryFileName, AutostartEntry::contents(QStringLiteral("Korvelo"),
                                                                      QCoreApplication::applicationFilePath(), {loginArgument}));
    else
        AutostartEntry::remove(entryFileName);
}

} // namespace OpenAtLogin
