#pragma once

#include <QByteArray>
#include <QString>

// A sidecar read whole, and XMP packets taken, only up to a size no real one comes near:
// a sidecar holds a few kilobytes (a few hundred with a long edit history), but a file of
// a gigabyte that happens to end in ".xmp" would otherwise be read into memory and parsed
// for many seconds. Any thread.
namespace SidecarFile {

constexpr qint64 largest = 16 * 1024 * 1024;

struct Contents
{
    int error = 0;         // errno of a failed open, status or read; EFBIG past `largest`
    bool readOnly = false; // no write permission for its owner: the user locked it
    QByteArray bytes;
};

// The file's bytes; a folder gives EISDIR and a missing file ENOENT. A file past
// `largest` is not read, and the refusal is logged naming it.
Contents read(const QString &path);

} // namespace SidecarFile
