#include "KorveloCore/Delivery/ToolCancel.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <mutex>

namespace {

// A pidfd names the child itself, never a process that took its number after it was
// reaped: the runner's wait reaps the child on its own thread while cancel() may be
// signalling from another.
int openedPidfd(long pid)
{
    return int(::syscall(SYS_pidfd_open, pid, 0));
}

void terminate(int pidfd)
{
    ::syscall(SYS_pidfd_send_signal, pidfd, SIGTERM, nullptr, 0);
}

} // namespace

struct ToolCancelState
{
    std::mutex mutex; // guards both members
    bool cancelled = false;
    int pidfd = -1;
};

ToolCancel::ToolCancel()
    : m_state(std::make_shared<ToolCancelState>())
{
}

void ToolCancel::cancel() const
{
    std::scoped_lock lock(m_state->mutex);
    m_state->cancelled = true;
    if (m_state->pidfd >= 0)
        terminate(m_state->pidfd);
}

bool ToolCancel::isCancelled() const
{
    std::scoped_lock lock(m_state->mutex);
    return m_state->cancelled;
}

ToolCancel::Running::Running(const ToolCancel &cancel, long pid)
    : m_state(cancel.m_state)
{
    std::scoped_lock lock(m_state->mutex);
    m_state->pidfd = openedPidfd(pid);
    // A Cancel that came while the child was starting ends it now.
    if (m_state->cancelled && m_state->pidfd >= 0)
        terminate(m_state->pidfd);
}

ToolCancel::Running::~Running()
{
    std::scoped_lock lock(m_state->mutex);
    if (m_state->pidfd >= 0)
        ::close(m_state->pidfd);
    m_state->pidfd = -1;
}
