#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <sys/types.h>

// The hidden temporaries the program writes beside a user's files, and the sweeping of
// what a crash left of them. Each is a whole photo's worth of bytes that nothing else
// ever removes.
//
// A writer marks its temporary in use with an exclusive flock on the file for as long
// as it writes it; a sweep never removes a temporary whose lock it can't take, so a
// sweep may run while other threads or processes copy into the same folder.
namespace Leftovers {

// A verified copy's temporary beside its target.
inline const QString partialCopy = QStringLiteral(".kv-partial-");
// A backup's mirrored copy, replacing its target whole.
inline const QString mirrorCopy = QStringLiteral(".kv-mirror-");
// A photo rewritten with new embedded metadata.
inline const QString metadataRewrite = QStringLiteral(".kv-meta-");

// Every prefix of our temporaries, and whether a file name begins with one of them.
const QStringList &prefixes();
bool isOurs(const QString &fileName);

// Creates `path` exclusively (O_CREAT | O_EXCL | O_NOFOLLOW, with `flags` and `mode`)
// and marks it in use until every descriptor of that open file is closed. Gives the
// descriptor, or -1 with errno set. A sweep that removed the new file before the mark
// was taken makes it create the name again.
int createInUse(const QString &path, int flags, mode_t mode);

struct Swept
{
    qint64 files = 0;
    qint64 bytes = 0;
};

// Removes, directly inside `folder`, every regular file named with one of `prefixes`
// that no writer has marked in use. With `modifiedBefore`, only files last modified
// before it go; without, a file whose use can't be told (a file system without flock)
// stays. Symlinks and everything else are never touched; every error is absorbed.
Swept sweep(const QString &folder, const QStringList &prefixes, std::optional<QDateTime> modifiedBefore);

// The copy temporaries in `folder` that no copy is writing, once per folder for the
// life of the process: crash leftovers come only from an earlier process. A run calls it
// for each folder it is about to write into.
void sweepCopiesOnce(const QString &folder);

} // namespace Leftovers
