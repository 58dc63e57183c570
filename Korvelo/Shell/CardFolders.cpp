#include "Korvelo/Shell/CardFolders.h"

#include "Korvelo/Navigator/SidebarNode.h"
#include "KorveloCore/Photos/PhotoScanner.h"
#include "Platform/Text/TextOrder.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace {

QStringList subfolders(const QString &base)
{
    QStringList folders;
    for (const QString &name : SidebarNode::listing(base).value_or(QStringList()))
        folders.append(QDir(base).filePath(name));
    return folders;
}

bool holdsPhotos(const QString &folder)
{
    return !PhotoScanner::scan(folder, false).isEmpty();
}

QString name(const QString &folder)
{
    return QFileInfo(folder).fileName();
}

// The subfolders that hold photos themselves, as a file manager lists them.
QStringList photoFolders(const QString &base)
{
    QStringList folders = subfolders(base);
    folders.removeIf([](const QString &folder) { return !holdsPhotos(folder); });
    std::sort(folders.begin(), folders.end(),
              [](const QString &a, const QString &b) { return TextOrder::less(name(a), name(b)); });
    return folders;
}

// The latest modification date of the photos directly in `folder`; none when no photo's
// date can be read.
std::optional<QDateTime> newestPhotoDate(const QString &folder)
{
    std::optional<QDateTime> newest;
    for (const Photo &photo : PhotoScanner::scan(folder, false)) {
        const std::optional<QDateTime> &date = photo.fileDate();
        if (date && date->isValid() && (!newest || *date > *newest))
            newest = date;
    }
    return newest;
}

std::optional<QString> newestFolder(const QString &base)
{
    std::optional<QString> chosen;
    std::optional<QDateTime> chosenDate;
    for (const QString &folder : subfolders(base)) {
        const std::optional<QDateTime> date = newestPhotoDate(folder);
        if (!date)
            continue;
        const bool later = !chosenDate || *date > *chosenDate
                           || (*date == *chosenDate && TextOrder::less(name(*chosen), name(folder)));
        if (later) {
            chosen = folder;
            chosenDate = date;
        }
    }
    return chosen;
}

} // namespace

namespace CardFolders {

Opening opening(const QString &base, CardMountAction action)
{
    const Opening whole{{base}, true};
    if (action != CardMountAction::eachFolder && action != CardMountAction::newestFolder)
        return whole;
    if (holdsPhotos(base))
        return whole;
    if (action == CardMountAction::eachFolder) {
        const QStringList folders = photoFolders(base);
        return folders.size() >= 2 ? Opening{folders, false} : whole;
    }
    const std::optional<QString> newest = newestFolder(base);
    return newest ? Opening{{*newest}, false} : whole;
}

} // namespace CardFolders
