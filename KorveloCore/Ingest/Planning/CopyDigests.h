#pragma once

#include <QString>

#include <optional>

// The SHA-256 of copies already on a destination, as VerifiedCopy's digest text: what
// proves a file there is the copy the ledger recorded, since a file of the same size and
// time may hold other bytes. Each answer is kept for the life of the process under the
// file's identity (device, inode, size, modification and change times), so a replan reads
// no copy twice, and a file replaced or written since is read again: the change time can't
// be set back by anyone but the clock.
//
// Thread safety: may be called from any thread; the lock is never held while a file is read.
namespace CopyDigests {

// The digest of the regular file at `path` (never a symbolic link), read from its medium;
// none when it can't be read.
std::optional<QString> sha256(const QString &path);

} // namespace CopyDigests
