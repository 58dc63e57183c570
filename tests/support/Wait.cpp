#include "tests/support/Wait.h"

#include "tests/support/Sanitized.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>

#include <sys/syscall.h>
#include <thread>

namespace Wait {

// A wait's bound only ends a test that would otherwise hang, so under the sanitizers, where
// the work takes several times as long, it stretches as much.
constexpr int sanitizedSlowdown = Sanitized::address ? 5 : 1;

bool until(const std::function<bool()> &condition, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout * sanitizedSlowdown;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool untilBlockedOn(const void *lock, std::chrono::milliseconds timeout)
{
    // A thread blocked on a glibc mutex sits in futex(2) on the mutex's first word, and the
    // kernel shows a sleeping thread's system call and arguments in /proc (number, then
    // arguments in hexadecimal).
    const QByteArray call = QByteArray::number(SYS_futex) + " 0x" + QByteArray::number(quintptr(lock), 16) + ' ';
    const QDir tasks(QStringLiteral("/proc/self/task"));
    return until(
        [&] {
            for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                QFile state(tasks.filePath(task) + QStringLiteral("/syscall"));
                if (state.open(QIODevice::ReadOnly) && state.readAll().startsWith(call))
                    return true;
            }
            return false;
        },
        timeout);
}

} // namespace Wait
