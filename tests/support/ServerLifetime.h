#pragma once

#include <QProcess>

#include <csignal>
#include <sys/prctl.h>

// The servers and daemons a test starts end with the test's process, however it ends (a
// crash, a sanitizer's report, ctest's timeout): left running, one that shares the test's
// output holds ctest waiting on it until the case's timeout, and one the test had stopped
// never ends at all.
namespace ServerLifetime {

// Before `server` starts. The kernel's signal follows the thread that starts the server: a
// server started from a thread that ends before the test would end with that thread.
inline void endWithTheTest(QProcess &server)
{
    server.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

} // namespace ServerLifetime
