#pragma once

#include <QString>
#include <QStringList>

#include <sys/types.h>

// A record of where every thread of a running process is, written by the system's
// debugger: `gdb -batch -p PID -ex "thread apply all bt"`, or elfutils' `eu-stack -p PID`
// where gdb is missing. The kernel's Yama module lets only ancestors trace a process, so
// the process names the sampler as its tracer before the sampler attaches.
class StackSampler
{
public:
    // Looks the tools up on PATH once; call where PATH is settled (start-up).
    StackSampler();

    // Whether a sampling tool was found.
    bool isAvailable() const { return !m_program.isEmpty(); }

    // Starts sampling this process into `file` (the tool's output and errors) and returns
    // at once without waiting for the tool; the child is reaped when it ends. False when
    // no tool is there or it could not be started. Safe on any thread.
    bool sampleSelf(const QString &file) const;

    // The command that samples `pid`: program first.
    QStringList command(pid_t pid) const;

private:
    QString m_program;
    bool m_gdb = false;
};
