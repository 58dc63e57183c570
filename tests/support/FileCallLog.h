#pragma once

#include "Platform/Files/FileSystemFaults.h"

#include <QString>

#include <string>
#include <vector>

// Records the flushes and renames made on this thread while it lives, in the order made,
// each as "fdatasync <path>", "fsync <path>" or "rename <name given>", so a test can check
// that data reaches the medium before its name, and the name before the copy is vouched
// for. Other hooks can be installed with it; it adds the observer to them.
class FileCallLog
{
public:
    explicit FileCallLog(FileSystemFaults::Hooks hooks = {});
    FileCallLog(const FileCallLog &) = delete;
    FileCallLog &operator=(const FileCallLog &) = delete;

    const std::vector<std::string> &calls() const { return m_calls; }

    // Places an outcome (the copy vouched for, the call returned) among the calls.
    void note(const std::string &event) { m_calls.push_back(event); }

private:
    std::vector<std::string> m_calls;
    FileSystemFaults::Scope m_scope;
};
