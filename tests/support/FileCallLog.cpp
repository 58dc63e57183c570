/*
 * Adds an observer to the caller's hooks that appends each reported call to m_calls. It holds a
 * reference, so m_calls is declared before m_scope and outlives it.
 */
#include "tests/support/FileCallLog.h"

namespace {

const char *nameOf(FileSystemFaults::Call call)
{
    switch (call) {
    case FileSystemFaults::Call::fdatasync:
        return "fdatasync ";
    case FileSystemFaults::Call::fsync:
        return "fsync ";
    case FileSystemFaults::Call::rename:
        return "rename ";
    }
    return "? ";
}

FileSystemFaults::Hooks observedBy(FileSystemFaults::Hooks hooks, std::vector<std::string> &calls)
{
    // Takes the place of an observer already in `hooks`; the other hooks stay.
    hooks.observe = [&calls](FileSystemFaults::Call call, const QString &path) {
        calls.push_back(nameOf(call) + path.toStdString());
    };
    return hooks;
}

} // namespace

FileCallLog::FileCallLog(FileSystemFaults::Hooks hooks)
    : m_scope(observedBy(std::move(hooks), m_calls))
{
}
