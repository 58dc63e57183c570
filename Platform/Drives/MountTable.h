#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The kernel's table of mounts as /proc/self/mountinfo lists it, parsed apart from the
// reading so it can be tested with a table of lines.
namespace MountTable {

struct Entry
{
    int mountId = 0;
    int parentId = 0;
    // The file system's device number, as stat() gives it for its files ("8:17").
    QString device;
    // The folder where the file system is attached, absolute and canonical.
    QString mountPoint;
    // The folder of the file system shown there: "/" for a whole file system, a deeper
    // path for a bind mount of a subfolder.
    QString root = QStringLiteral("/");
    QString fileSystemType;
    // The device or other source the kernel names ("/dev/sdb1", "tmpfs", "server:/share").
    QString source;
    QString options;
};

// One Entry per well-formed line, in the kernel's order (a later mount over the same
// folder hides an earlier one). Malformed lines are skipped. Octal escapes ("\040" for a
// space) are decoded and names are taken as file names in the local 8-bit encoding.
QList<Entry> parse(const QByteArray &mountInfo);

// Whether `mountPoint` is `canonicalPath` or one of its folders.
bool holds(const QString &mountPoint, const QString &canonicalPath);

// The mount whose mount point holds `canonicalPath` most closely: the longest mount point
// that is the path or one of its ancestors, the latest of equals. Null when none does.
const Entry *containing(const QList<Entry> &entries, const QString &canonicalPath);

} // namespace MountTable
