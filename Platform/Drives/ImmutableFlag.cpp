#include "Platform/Drives/ImmutableFlag.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>

namespace ImmutableFlag {

bool isSet(const QString &path)
{
    // statx reports the attribute without opening the file, so it costs one lookup and
    // needs no read permission.
    struct statx info;
    if (::statx(AT_FDCWD, QFile::encodeName(path).constData(), AT_STATX_SYNC_AS_STAT, 0, &info) != 0)
        return false;
    return (info.stx_attributes_mask & STATX_ATTR_IMMUTABLE) && (info.stx_attributes & STATX_ATTR_IMMUTABLE);
}

} // namespace ImmutableFlag
