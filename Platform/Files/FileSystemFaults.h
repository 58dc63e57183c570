#pragma once

#include "Platform/Errors/FaultScope.h"

#include <QByteArray>
#include <QString>

#include <functional>

// What tests inject into the layers that keep files safe, for states no real file system
// here makes on demand: a name planted at a temporary's exact name, a file system without
// RENAME_NOREPLACE or hard links; and an observer of the flushes and renames, whose order
// no outcome shows. The application never sets them. Hooks apply to calls on the thread
// that installed them, for the Scope's life.
namespace FileSystemFaults {

// The calls an observer is told of, each before it is made.
enum class Call { fdatasync, fsync, rename };

struct Hooks
{
    // Gives the tag in each new hidden temporary's name in place of a random one.
    std::function<QString()> temporaryTag = {};
    // Non-zero: renames that must not replace fail with this errno value before reaching
    // the file system, as on one that lacks RENAME_NOREPLACE (EINVAL, ENOSYS, EOPNOTSUPP).
    int noReplaceRefusal = 0;
    // Non-zero: hard links fail with this errno value, as on a file system without them
    // (EPERM on FAT, EOPNOTSUPP, EMLINK).
    int linkRefusal = 0;
    // Told of each flush with the path of the file or folder flushed, and of each rename
    // with the name it gives.
    std::function<void(Call call, const QString &path)> observe = {};
    // Asked before each write of bytes into a file in place (a RAW's capture time): a
    // non-zero answer fails that write with this errno value, nothing written.
    std::function<int(const QString &path)> inPlaceWrite = {};
};

using Scope = FaultScope<Hooks>;

// The hooks installed on this thread, or null.
inline const Hooks *current() noexcept
{
    return Scope::current();
}

// Tells the observer, if one is installed, of `call` on the file at `path`, or on the
// open descriptor `fd`. The path is worked out only for an observer.
void observe(Call call, const QString &path);
void observe(Call call, const QByteArray &nativePath);
void observe(Call call, int fd);

} // namespace FileSystemFaults
