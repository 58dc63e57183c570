#pragma once

#include "Platform/Errors/Error.h"

#include <QString>

namespace Korvelo {

// A file that couldn't be made or written. The sentence is "Couldn't write <name>: <the
// system's words for error>"; the name is the whole path unless the thrower shows less.
class FileWriteError : public Error
{
public:
    FileWriteError(const QString &path, int error);
    FileWriteError(const QString &path, int error, const QString &shownName);

    const QString &path() const noexcept { return m_path; }
    int error() const noexcept { return m_error; }

private:
    QString m_path;
    int m_error;
};

} // namespace Korvelo
