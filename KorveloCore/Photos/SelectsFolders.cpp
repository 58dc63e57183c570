/*
 * Tells whether a folder name, or a folder on a file's path, is a Selects folder, using one fixed
 * name and a replaceable set. One mutex guards the set, and readers get a copy made under it.
 */
#include "KorveloCore/Photos/SelectsFolders.h"

#include "KorveloCore/Support/FolderPaths.h"

#include <QFileInfo>

#include <algorithm>
#include <mutex>

namespace SelectsFolders {

namespace {

std::mutex namesLock;

QSet<QString> &names()
{
    static QSet<QString> otherNames;
    return otherNames;
}

} // namespace

QSet<QString> otherNames()
{
    std::scoped_lock lock(namesLock);
    return names();
}

void setOtherNames(const QSet<QString> &newNames)
{
    std::scoped_lock lock(namesLock);
    names() = newNames;
}

bool isSelectsFolderName(const QString &name)
{
    if (name == QLatin1String("Selects"))
        return true;
    std::scoped_lock lock(namesLock);
    return names().contains(name);
}

bool isInSelects(const QString &path)
{
    // path() drops the last component, so a file itself named "Selects" doesn't count.
    const QStringList names = FolderPaths::components(QFileInfo(path).path());
    return std::any_of(names.begin(), names.end(), isSelectsFolderName);
}

} // namespace SelectsFolders
