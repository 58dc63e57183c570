#pragma once

#include <QString>

#include <chrono>

// When the program itself last rewrote each photo file, so the folder watcher can tell its
// own rewrites from outside changes. In memory only, for the life of the process.
//
// Any thread may call these, with XMP::fileLock() held or not: the record's own lock is
// taken only around the table and nothing else is called under it.
namespace OwnWrites {

using Clock = std::chrono::steady_clock;

// Records that the program is rewriting the file now; call it before the rewritten file
// replaces the old one. Paths that reach one file through a symbolic link or "." and ".."
// components share one entry.
void note(const QString &path);
// Whether the program rewrote the file less than `seconds` ago.
bool recent(const QString &path, double seconds);

// The same against a given moment, for callers (and tests) that hold their own clock.
void note(const QString &path, Clock::time_point now);
bool recent(const QString &path, double seconds, Clock::time_point now);

} // namespace OwnWrites
