/*
 * Ties MarkFile's reading and marking to this mark's file name; a failure to write reaches the
 * caller.
 */
#include "Platform/Drives/DestinationMark.h"

#include "Platform/Drives/MarkFile.h"

namespace DestinationMark {

std::optional<QString> readAt(int folder)
{
    return MarkFile::readAt(folder, fileName);
}

QString mark(int folder, const QString &path)
{
    return MarkFile::markAt(folder, fileName, path);
}

} // namespace DestinationMark
