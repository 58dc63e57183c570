#include "Platform/Trash.h"

#include "Platform/ExclusiveRename.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace Trash {

namespace {

// Qt finds a volume's trash folder or, when it can make none there, falls back to the
// home trash; the move to another file system then fails with EXDEV. That is the one
// sign that the volume has no Trash (Qt reports the failure as a text only).
bool isCrossDeviceFailure(const QString &errorText)
{
    return errorText == qt_error_string(EXDEV);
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

int restore(const QString &trashedPath, const QString &originalPath) noexcept
{
    if (const int error = ExclusiveRename::rename(trashedPath, originalPath))
        return error;
    // <trash>/files/<name> is described by <trash>/info/<name>.trashinfo.
    const QFileInfo trashed(trashedPath);
    QFile::remove(trashed.dir().filePath(QStringLiteral("../info/")) + trashed.fileName() + QStringLiteral(".trashinfo"));
    return 0;
}

} // namespace Trash
