// A test's process in small, for the test that kills it: starts a server as the fixtures do.
//
//   server-starter-runner
//       starts `sleep 1000` as a server that ends with this process (ServerLifetime.h),
//       prints the server's process id and waits until killed.
#include "tests/support/ServerLifetime.h"

#include <QProcess>

#include <cstdio>
#include <unistd.h>

int main()
{
    QProcess server;
    ServerLifetime::endWithTheTest(server);
    server.start(QStringLiteral("sleep"), {QStringLiteral("1000")});
    if (!server.waitForStarted())
        return 2;
    std::printf("%lld\n", static_cast<long long>(server.processId()));
    std::fflush(stdout);
    for (;;)
        ::pause();
}
