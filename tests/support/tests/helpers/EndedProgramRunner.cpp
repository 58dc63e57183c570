// A test's process in small, for the test that it outlives the end of a program it ran.
//
//   ended-program-runner
//       in a process group of its own, runs `true` to its end, then asks ProgramRun to
//       terminate it. Exits 0 when it outlived the call; a signal to its group ends it.
#include "tests/support/ProgramRun.h"

#include <QCoreApplication>
#include <QProcess>

#include <unistd.h>

int main(int argc, char **argv)
{
    ::setpgid(0, 0);
    QCoreApplication application(argc, argv);
    QProcess program;
    program.start(QStringLiteral("true"));
    if (!program.waitForFinished(60'000))
        return 2;
    ProgramRun::terminate(program);
    return 0;
}
