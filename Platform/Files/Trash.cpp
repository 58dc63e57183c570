#include "Platform/Files/Trash.h"

#include "Platform/Files/ExclusiveRename.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <unistd.h>

namespace Trash {

namespace {

// Qt finds a volume's trash folder or, when it can make none there, falls back to the
// home trash; the move to another file system then fails with EXDEV. That is the one
// sign that the volume has no Trash (Qt reports the failure as a text only).
bool isCrossDeviceFailure(const QString &errorText)
{
    return errorText == qt_error_string(EXDEV);
}

// <trash>/files/<name> is described by <trash>/info/<name>.trashinfo.
void forgetRecord(const QString &trashedPath)
{
    const QFileInfo trashed(trashedPath);
    QFile::remove(trashed.dir().filePath(QStringLiteral("../info/")) + trashed.fileName() + QStringLiteral(".trashinfo"));
}

} // namespace

Failure::Failure(const QString &path, const QString &reason, bool noTrash)
    : Korvelo::Error(QFileInfo(path).fileName() + QStringLiteral(": ") + reason)
    , m_path(path)
    , m_noTrash(noTrash)
{
}

QString moveToTrash(const QString &path)
{
    QFile item(path);
    if (item.moveToTrash())
        return item.fileName();
    const QString errorText = item.errorString();
    if (isCrossDeviceFailure(errorText))
        throw Failure(path, QStringLiteral("This volume has no Trash"), true);
    throw Failure(path, errorText, false);
}

int erase(const QString &trashedPath) noexcept
{
    if (::unlink(QFile::encodeName(trashedPath).constData()) != 0)
        return errno;
    forgetRecord(trashedPath);
    return 0;
}

int restore(const QString &trashedPath, const QString &originalPath) noexcept
{
    if (const int error = ExclusiveRename::rename(trashedPath, originalPath))
        return error;
    forgetRecord(trashedPath);
    return 0;
}

} // namespace Trash
