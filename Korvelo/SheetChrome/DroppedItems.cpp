/*
 * Reads a drop's local paths and reduces them to the folders they belong to, looking at the disk
 * at the time of the call.
 */
#include "Korvelo/SheetChrome/DroppedItems.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QSet>
#include <QUrl>

namespace DroppedItems {

QStringList paths(const QMimeData *data)
{
    QStringList result;
    if (!data || !data->hasUrls())
        return result;
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile())
            result.append(QDir::cleanPath(url.toLocalFile()));
    }
    return result;
}

bool isFolder(const QString &path)
{
    return QFileInfo(path).isDir();
}

QStringList folders(const QMimeData *data)
{
    QStringList result;
    QSet<QString> seen;
    for (const QString &path : paths(data)) {
        // Dropping "/p/a.jpg", "/p/b.jpg" and "/q", a folder, gives "/p" and "/q"; the set only
        // detects repeats, the list keeps the order.
        const QString folder = isFolder(path) ? path : QFileInfo(path).absolutePath();
        if (!seen.contains(folder)) {
            seen.insert(folder);
            result.append(folder);
        }
    }
    return result;
}

} // namespace DroppedItems
