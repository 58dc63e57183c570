#include "Korvelo/Shell/OpenAtLogin.h"

#include <QtGlobal>

namespace OpenAtLogin {

namespace {

bool atLogin = false;

} // namespace

void noteLaunch()
{
    atLogin = qEnvironmentVariableIsSet("KV_SIMULATE_LOGIN");
}

bool launchedAtLogin()
{
    return atLogin;
}

} // namespace OpenAtLogin
