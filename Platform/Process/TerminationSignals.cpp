#include "Platform/Process/TerminationSignals.h"

#include "Platform/Errors/SystemError.h"

#include <QLoggingCategory>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

Q_LOGGING_CATEGORY(logSignals, "korvelo.signals")

constexpr int handled[] = {SIGTERM, SIGINT, SIGHUP};

// Read by the handler, which may touch nothing but a lock-free atomic or a plain int.
volatile sig_atomic_t pipeWriteEnd = -1;

extern "C" void noteSignal(int number)
{
    const int savedErrno = errno; // the interrupted code may be about to read errno
    const unsigned char byte = static_cast<unsigned char>(number);
    // A full pipe means earlier signals are still unread; one of them is enough.
    [[maybe_unused]] const ssize_t written = ::write(pipeWriteEnd, &byte, 1);
    errno = savedErrno;
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent)
    : QObject(parent)
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        qCWarning(logSignals) << "Can't make the signal pipe:" << SystemError::describe(errno);
        return;
    }
    m_readEnd = FileDescriptor(ends[0]);
    m_writeEnd = FileDescriptor(ends[1]);
    pipeWriteEnd = m_writeEnd.get();

    m_notifier = new QSocketNotifier(m_readEnd.get(), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPending);

    struct sigaction action = {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls resume, so no other code has to expect EINTR from them.
    action.sa_flags = SA_RESTART;
    for (const int number : handled) {
        if (::sigaction(number, &action, nullptr) != 0) {
            qCWarning(logSignals) << "Can't handle signal" << number << SystemError::describe(errno);
            return;
        }
    }
    m_installed = true;
}

TerminationSignals::~TerminationSignals()
{
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int number : handled)
        ::sigaction(number, &action, nullptr);
    pipeWriteEnd = -1;
}

void TerminationSignals::readPending()
{
    unsigned char bytes[16];
    ssize_t count;
    while ((count = ::read(m_readEnd.get(), bytes, sizeof bytes)) > 0) {
        for (ssize_t i = 0; i < count; ++i)
            emit received(bytes[i]);
    }
}
