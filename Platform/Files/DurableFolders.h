#pragma once

#include <QString>

// Creating folders so that they survive a power cut, and only where they belong.
namespace DurableFolders {

// Whether a folder below the root may be a symbolic link to a folder elsewhere. The root
// is always followed: it is the folder the user chose, links and all.
enum class Links { follow, refuse };

// Creates every missing folder of `folder` below `root`, flushing each parent whose
// entries changed. `root` itself is never created: when it is missing (an unplugged
// drive's mount point, say) nothing is made and ENOENT comes back, so a drive that left
// never gets its folders re-created on the system disk. `folder` must be `root` or lie
// below it (else EINVAL). With Links::refuse each level is entered by its name inside
// the one above without following a link, and a link among them gives ELOOP: what is
// written into `folder` then lands below `root` and nowhere else. Returns 0 or the errno
// value of the first failing call.
int make(const QString &folder, const QString &root = QStringLiteral("/"), Links links = Links::follow);

// The same below a root given as an open folder descriptor (`root` names its path): the
// folders are made on the file system the descriptor refers to, whatever is mounted at
// that path meanwhile. A caller that checked a drive after opening its root thus never
// writes to whatever replaced the drive.
int makeAt(int rootFolder, const QString &root, const QString &folder, Links links = Links::follow);

} // namespace DurableFolders
