/*
 * Composes the error's sentence at construction from the shown name and the system's words,
 * keeping the path and errno value for callers.
 */
#include "Platform/Files/FileWriteError.h"

#include "Platform/Errors/SystemError.h"

namespace Korvelo {

FileWriteError::FileWriteError(const QString &path, int error)
    : FileWriteError(path, error, path)
{
}

FileWriteError::FileWriteError(const QString &path, int error, const QString &shownName)
    : Error(QStringLiteral("Couldn't write %1: %2").arg(shownName, SystemError::describe(error)))
    , m_path(path)
    , m_error(error)
{
}

} // namespace Korvelo
