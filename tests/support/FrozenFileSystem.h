#pragma once

#include "Platform/Files/FileDescriptor.h"

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>

#include <utility>

// A mounted file system frozen while this lives: every write to it waits, as on a drive
// that stops answering. Thawed when it goes (or before), so the program can end.
class FrozenFileSystem
{
public:
    explicit FrozenFileSystem(const QString &mountPoint)
        : m_folder(::open(QFile::encodeName(mountPoint).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
        , m_frozen(m_folder.isOpen() && ::ioctl(m_folder.get(), FIFREEZE, 0) == 0)
    {
    }
    ~FrozenFileSystem() { thaw(); }
    FrozenFileSystem(const FrozenFileSystem &) = delete;
    FrozenFileSystem &operator=(const FrozenFileSystem &) = delete;

    bool wasFrozen() const { return m_wasFrozen; }
    void thaw()
    {
        if (std::exchange(m_frozen, false))
            ::ioctl(m_folder.get(), FITHAW, 0);
    }

private:
    FileDescriptor m_folder;
    bool m_frozen = false;
    const bool m_wasFrozen = m_frozen;
};
