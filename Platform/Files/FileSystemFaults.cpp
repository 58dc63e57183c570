/*
 * Tells the observer installed on the calling thread of a file call, and does nothing when none is
 * set. The overloads differ in how they get the path, and conversions happen inside the check so
 * that ordinary runs skip them.
 */
#include "Platform/Files/FileSystemFaults.h"

#include <QFile>

#include <climits>
#include <unistd.h>

namespace FileSystemFaults {

namespace {

// The name the descriptor was opened with, as the kernel keeps it.
QString pathOf(int fd)
{
    char path[PATH_MAX];
    // readlink() writes no terminating null, so the returned length bounds the name; -1 gives an
    // empty path.
    const ssize_t length = ::readlink(("/proc/self/fd/" + QByteArray::number(fd)).constData(), path, sizeof path);
    return length < 0 ? QString() : QFile::decodeName(QByteArray(path, length));
}

} // namespace

void observe(Call call, const QString &path)
{
    if (const Hooks *hooks = current(); hooks && hooks->observe)
        hooks->observe(call, path);
}

void observe(Call call, const QByteArray &nativePath)
{
    if (const Hooks *hooks = current(); hooks && hooks->observe)
        hooks->observe(call, QFile::decodeName(nativePath));
}

void observe(Call call, int fd)
{
    if (const Hooks *hooks = current(); hooks && hooks->observe)
        hooks->observe(call, pathOf(fd));
}

} // namespace FileSystemFaults
