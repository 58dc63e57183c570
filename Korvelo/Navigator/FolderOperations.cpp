/*
 * Decides which folders may be changed, makes and renames them, and words the messages that go
 * with it. Permission rests on the cleaned path alone: first what stands there, then whether it is
 * a mount point, then where it lies. makeFolder() and rename() do not call canChange() or
 * isUsableName() themselves, so those checks are the caller's to make beforehand. Failures come
 * back as sentences in an Outcome.
 */
#include "Korvelo/Navigator/FolderOperations.h"

#include "Korvelo/Navigator/FolderRoots.h"
#include "Platform/Files/ExclusiveRename.h"
#include "Platform/Errors/SystemError.h"
#include "Platform/Drives/Volumes.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <cerrno>
#include <sys/stat.h>

namespace {

QString quoted(const QString &name)
{
    return QStringLiteral("“") + name + QStringLiteral("”");
}

bool isBelow(const QString &path, const QString &folder)
{
    // The slash keeps "/home/annex" from passing as below "/home/ann"; "/" already ends in one. A
    // folder is not below itself.
    return path.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
}

bool isBelowHomePlace(const QString &path)
{
    const QString home = QDir::cleanPath(QDir::homePath());
    if (!isBelow(path, home))
        return false;
    // With the home folder "/home/u", "/home/u/Documents/Trip" leaves "Documents/Trip", which has
    // a slash and passes, while "/home/u/Documents" leaves "Documents" and doesn't.
    const QString rest = path.mid(home.size() + 1);
    // A folder right in the home folder (Desktop, Documents, ...) is a place of its own.
    return rest.contains(QLatin1Char('/')) && !rest.startsWith(QLatin1String("Library/"));
}

bool isBelowRemovableDrive(const QString &path, const Volumes &volumes)
{
    const Drive drive = volumes.drive(path);
    // The strict isBelow() leaves out the mount point itself, and the drive must also be among
    // those FolderRoots takes for removable.
    return drive.mounted && isBelow(path, drive.mountPoint)
        && FolderRoots::removableDrives(volumes.mounts()).contains(drive.mountPoint);
}

void count(const QString &folder, qint64 &total, qint64 limit)
{
    // Without QDir::Hidden the names beginning with "." are neither counted nor entered.
    QDirIterator entries(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    // `total` is shared by all levels of the recursion, so reaching the limit deep down ends the
    // loops above as well.
    while (total < limit && entries.hasNext()) {
        entries.next();
        ++total;
        const QFileInfo entry = entries.fileInfo();
        // A link to a folder counts as one item but is not entered, since it could lead outside
        // the folder or back into it.
        if (entry.isDir() && !entry.isSymLink())
            count(entry.filePath(), total, limit);
    }
}

} // namespace

namespace FolderOperations {

bool canChange(const QString &folder, const Volumes &volumes)
{
    const QString path = QDir::cleanPath(folder);
    // lstat looks at a link itself rather than its target, but a trailing slash would make it
    // follow the link, hence the cleaned path.
    struct stat info;
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    // A drive can be mounted on a folder deep in the home folder, where the place rules below
    // would let it through.
    if (volumes.isMountPoint(path))
        return false;
    return isBelowHomePlace(path) || isBelowRemovableDrive(path, volumes);
}

QString cleanedName(const QString &typed)
{
    QString name = typed;
    // "2024/05: Trip " becomes "2024-05- Trip": the separators are replaced first, then the ends
    // are trimmed.
    name.replace(QLatin1Char('/'), QLatin1Char('-')).replace(QLatin1Char(':'), QLatin1Char('-'));
    return name.trimmed();
}

bool isUsableName(const QString &name)
{
    return !name.isEmpty() && !name.startsWith(QLatin1Char('.'));
}

std::optional<QString> takenMessage(const QString &parent, const QString &name)
{
    struct stat info;
    const QString target = QDir(parent).filePath(name);
    if (::lstat(QFile::encodeName(target).constData(), &info) != 0)
        return std::nullopt;
    return QFileInfo(parent).fileName() + QStringLiteral(" already has a folder called ") + name
        + QLatin1Char('.');
}

Outcome makeFolder(const QString &parent, const QString &name)
{
    const QString target = QDir::cleanPath(QDir(parent).filePath(name));
    // mkdir fails with EEXIST when anything has the name, so nothing is replaced even if it
    // appeared after an earlier check. The process's umask narrows the 0777.
    if (::mkdir(QFile::encodeName(target).constData(), 0777) != 0)
        return {{}, QStringLiteral("Couldn't create the folder ") + quoted(name) + QStringLiteral(": ")
                        + SystemError::describe(errno)};
    return {target, {}};
}

Outcome rename(const QString &folder, const QString &name)
{
    const QString from = QDir::cleanPath(folder);
    // dir() of a path ending in "/" would be the folder itself, not its parent, so it is taken
    // from the cleaned path.
    const QString target = QFileInfo(from).dir().filePath(name);
    if (const int error = ExclusiveRename::rename(from, target))
        return {{}, QStringLiteral("Couldn't rename ") + quoted(QFileInfo(from).fileName()) + QStringLiteral(" to ")
                        + quoted(name) + QStringLiteral(": ") + SystemError::describe(error)};
    return {target, {}};
}

qint64 countItems(const QStringList &folders, qint64 limit)
{
    qint64 total = 0;
    for (const QString &folder : folders)
        count(folder, total, limit);
    return total;
}

Alert trashQuestion(const QStringList &folders, qint64 items)
{
    const bool one = folders.size() == 1;
    Alert alert;
    alert.message = one ? QStringLiteral("Move ") + quoted(QFileInfo(QDir::cleanPath(folders.first())).fileName())
                              + QStringLiteral(" to the Trash?")
                        : QStringLiteral("Move %1 folders to the Trash?").arg(folders.size());
    // One folder with 1 item gives "It holds 1 item, subfolders included."; two folders with 12
    // give "They hold 12 items, subfolders included."
    const QString holding = items > 0 ? (one ? QStringLiteral("It holds ") : QStringLiteral("They hold "))
                                            + QLocale().toString(items) + QStringLiteral(" item")
                                            + (items == 1 ? QString() : QStringLiteral("s"))
                                            + QStringLiteral(", subfolders included.")
                                      : QStringLiteral("It's empty.");
    alert.informative = holding + QStringLiteral(" You can put ") + (one ? QStringLiteral("it") : QStringLiteral("them"))
        + QStringLiteral(" back from the Trash in File Manager.");
    alert.buttons = {QStringLiteral("Move to Trash"), Alert::cancel};
    return alert;
}

} // namespace FolderOperations
