#pragma once

#include <QFile>
#include <QString>

#include <sys/stat.h>

// Which file a path names, to tell a file rewritten in place from one replaced.
namespace Inodes {

// The inode of the file at `path`; 0 when there is none.
inline ino_t inode(const QString &path)
{
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_ino;
}

} // namespace Inodes
