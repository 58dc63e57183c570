#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Appending whole lines to a line-per-record file (a journal, a ledger) so that a line the
// call accepted is on the medium when it returns, and a crash part-way through an append
// never glues two records together. The layer reports failures; each caller decides what
// they mean to it (throw, log, or carry on).
namespace DurableAppend {

// Where an append stopped: before the file was open (nothing was written), or after.
enum class Step { Open, Write };

struct Failure
{
    Step step;
    int error;  // the errno value

    bool operator==(const Failure &) const = default;
};

// Appends `lines` (whole lines, each ending in its line feed) to the file at `path` and
// flushes them. Missing folders are made durably (DurableFolders) and a missing file is
// created with O_EXCL (mode 0644), its folder flushed so the new name survives a power
// cut. A last line left without its line feed by an earlier crash is ended first, in the
// same write, so only that fragment is lost. The bytes go out in one O_APPEND write, so
// writers in other processes never split a line; callers appending from several threads
// of one process hold their own lock around the call. Returns nothing once the lines
// are flushed, otherwise the step that failed and its errno value.
std::optional<Failure> appendLines(const QString &path, const QByteArray &lines);

} // namespace DurableAppend
