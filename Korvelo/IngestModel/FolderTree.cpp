/*
 * Turns the planned copy names into a flat list of folder rows. build() first counts the copies
 * per folder in a map sorted by path, then makes one row per folder, and marks the last siblings
 * in a second pass, which needs the rows after each one.
 */
#include "Korvelo/IngestModel/FolderTree.h"

#include <QFileInfo>
#include <QMap>

namespace {

QStringList folderOf(const QString &name)
{
    QStringList parts = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (!parts.isEmpty())
        parts.removeLast();
    return parts;
}

} // namespace

bool FolderTree::isLeftOut(const QString &name, const QSet<QString> &leftOut)
{
    if (leftOut.isEmpty())
        return false;
    QStringList folder = folderOf(name);
    for (; !folder.isEmpty(); folder.removeLast())
        if (leftOut.contains(folder.join(QLatin1Char('/'))))
            return true;
    return false;
}

FolderTree FolderTree::build(const QString &root, const QStringList &copies, const QSet<QString> &leftOut,
                             int context)
{
    Q_UNUSED(context)
    QMap<QString, int> photos; // every folder on the way, sorted by path
    for (const QString &name : copies) {
        const QStringList folder = folderOf(name);
        // Folders above the file's own are entered with 0, so they get a row too: "A/B/1.jpg" adds
        // 0 to "A" and 1 to "A/B".
        for (int depth = 1; depth <= folder.size(); ++depth)
            photos[folder.mid(0, depth).join(QLatin1Char('/'))] += depth == folder.size() ? 1 : 0;
    }
    FolderTree tree;
    tree.rootName = QFileInfo(root).fileName();
    for (auto folder = photos.cbegin(); folder != photos.cend(); ++folder) {
        Row row;
        row.path = folder.key();
        row.name = row.path.section(QLatin1Char('/'), -1);
        row.depth = int(row.path.count(QLatin1Char('/')));
        row.state = QFileInfo::exists(root + QLatin1Char('/') + row.path) ? QStringLiteral("adds") : QStringLiteral("new");
        row.photos = folder.value();
        // isLeftOut() drops the last component as a file name, so a dummy one is added to have the
        // folder itself tested.
        row.leftOut = isLeftOut(row.path + QStringLiteral("/x"), leftOut);
        tree.rows.append(row);
    }
    for (int i = 0; i < tree.rows.size(); ++i) {
        int next = i + 1;
        while (next < tree.rows.size() && tree.rows[next].depth > tree.rows[i].depth)
            ++next;
        // The scan skipped deeper rows. For "A", "A/B", "C", the row "A" stops at "C" on its own
        // level and is not last; "A/B" stops at the shallower "C" and is.
        tree.rows[i].lastSibling = next >= tree.rows.size() || tree.rows[next].depth < tree.rows[i].depth;
    }
    return tree;
}
