/*
 * Builds the destination preview by joining the planned folders with those on disk. The Builder's
 * constructor records, from the copies alone, each planned folder's count and its planned
 * children; walk() then goes down level by level, reads the existing folders beside them, and
 * appends each row followed at once by its subtree. Only planned folders are walked into, so the
 * disk is read no deeper than the copies reach.
 */
#include "Korvelo/IngestModel/Folders/FolderTree.h"

#include "Platform/Text/TextOrder.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

namespace {

QStringList foldersOf(const QString &path)
{
    QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (!parts.isEmpty())
        parts.removeLast();
    return parts;
}

// Sidecars, audio notes and video thumbnails travel with their photos: counting them
// would tell the user of files they never think of as photos.
bool isCounted(const QString &path)
{
    const QString extension = QFileInfo(path).suffix().toLower();
    return extension != QLatin1String("xmp") && extension != QLatin1String("wav") && extension != QLatin1String("thm");
}

QString joined(const QString &parent, const QString &name)
{
    return parent.isEmpty() ? name : parent + QLatin1Char('/') + name;
}

// One build's view of the planned folders and the disk.
class Builder
{
public:
    Builder(const QString &root, const QStringList &copies, const QSet<QString> &leftOut, int context)
        : m_root(QDir::cleanPath(root)), m_leftOut(leftOut), m_context(std::max(0, context))
    {
        for (const QString &copy : copies) {
            // Skipped before any folder is recorded: a folder that receives nothing but sidecars
            // is not a planned one.
            if (!isCounted(copy))
                continue;
            const QStringList folders = foldersOf(copy);
            QString path;
            for (const QString &folder : folders) {
                const QString parent = path;
                path = joined(parent, folder);
                // Must be tested before the count below is raised, as a counted path is taken as
                // already listed under its parent. Two files in "A/B" list "A" and "B" once each
                // and count 2 for both "A" and "A/B".
                if (!m_counts.contains(path))
                    m_planned[parent].append(folder);
                ++m_counts[path];
            }
        }
    }

    // Appends the rows of the level below `path`, an empty path being the destination itself.
    // `guides` holds one entry per ancestor level, so its size equals `depth`.
    void walk(const QString &path, int depth, const QList<bool> &guides, QList<FolderTree::Row> &rows) const
    {
        const QStringList children = childrenOf(path);
        const auto firstPlanned = std::find_if(children.cbegin(), children.cend(),
                                               [&](const QString &k) { return m_counts.contains(joined(path, k)); });
        const qsizetype planned = std::count_if(children.cbegin(), children.cend(),
                                                [&](const QString &k) { return m_counts.contains(joined(path, k)); });
        // Without a planned child, firstPlanned is the end and `before` is the number of all
        // children, so the last few existing folders are shown.
        const qsizetype before = firstPlanned - children.cbegin();
        const qsizetype shown = std::min<qsizetype>(m_context, before);
        // With children A, B, C, D, E, F, only D planned and a context of 2: before is 3, shown is
        // 2 (B and C) and hidden is 6 - 1 - 2 = 3 (A, E and F).
        const int hidden = int(children.size() - planned - shown);

        QList<FolderTree::Row> level;
        if (hidden > 0)
            level.append(summary(path, depth, guides, hidden));
        // Starts at the first context folder. Existing folders after the first planned one get no
        // row; they are already in the hidden count.
        for (qsizetype i = before - shown; i < children.size(); ++i) {
            const QString full = joined(path, children[i]);
            if (m_counts.contains(full))
                level.append(plannedRow(full, children[i], depth, guides));
            else if (i < before)
                level.append(existingRow(full, children[i], depth, guides));
        }
        for (qsizetype i = 0; i < level.size(); ++i) {
            FolderTree::Row &row = level[i];
            // Set once the level is complete, since skipped children mean that the last child need
            // not have the last row.
            row.lastSibling = i == level.size() - 1;
            rows.append(row);
            // `row` refers into `level`, not `rows`, so it stays valid while the recursion grows
            // `rows`. Below a row with later siblings the added guide is true, so its line goes on
            // past the subtree.
            if (row.state == FolderTree::Row::State::created || row.state == FolderTree::Row::State::addingTo)
                walk(row.path, depth + 1, QList<bool>(guides) << !row.lastSibling, rows);
        }
    }

private:
    // The planned and existing child folders of `parent`, in the file manager's order.
    // Names are joined as they are spelled: a planned "day 1" beside an existing "Day 1"
    // makes two rows, as the two folders are two on a case-sensitive disk.
    QStringList childrenOf(const QString &parent) const
    {
        QStringList names = m_planned.value(parent);
        const QSet<QString> planned(names.cbegin(), names.cend());
        const QDir folder(parent.isEmpty() ? m_root : m_root + QLatin1Char('/') + parent);
        // A link is not a folder of the destination: the copies never go through one.
        const auto entries = folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Unsorted);
        for (const QString &name : entries)
            if (!name.startsWith(QLatin1Char('.')) && !planned.contains(name))
                names.append(name);
        // Sorted after the merge, because walk() relies on planned and existing names standing in
        // one common order.
        TextOrder::sort(names);
        return names;
    }

    FolderTree::Row summary(const QString &parent, int depth, const QList<bool> &guides, int hidden) const
    {
        FolderTree::Row row;
        row.path = parent + FolderTree::Row::summaryTail;
        row.name = QString::number(hidden) + QStringLiteral(" more");
        row.depth = depth;
        row.state = FolderTree::Row::State::more;
        row.hidden = hidden;
        row.guides = guides;
        return row;
    }

    FolderTree::Row plannedRow(const QString &full, const QString &name, int depth, const QList<bool> &guides) const
    {
        FolderTree::Row row;
        row.path = full;
        row.name = name;
        row.depth = depth;
        row.state = QFileInfo::exists(m_root + QLatin1Char('/') + full) ? FolderTree::Row::State::addingTo
                                                                       : FolderTree::Row::State::created;
        row.photos = m_counts.value(full);
        // isLeftOut() takes the last component for a file name and drops it; the dummy "/x" makes
        // it test `full` itself and the folders above.
        row.leftOut = FolderTree::isLeftOut(full + QStringLiteral("/x"), m_leftOut);
        // With only "A" left out, "A/B" has leftOut true but ownBox false.
        row.ownBox = m_leftOut.contains(full);
        row.guides = guides;
        return row;
    }

    static FolderTree::Row existingRow(const QString &full, const QString &name, int depth, const QList<bool> &guides)
    {
        FolderTree::Row row;
        row.path = full;
        row.name = name;
        row.depth = depth;
        row.state = FolderTree::Row::State::existing;
        row.guides = guides;
        return row;
    }

    const QString m_root;
    // A reference, not a copy: the caller's set must outlive the Builder, as it does for the
    // temporary in build().
    const QSet<QString> &m_leftOut;
    const int m_context;
    QHash<QString, int> m_counts;           // planned folder → counted files at or below it
    QHash<QString, QStringList> m_planned;  // folder → its planned children, each once
};

} // namespace

bool FolderTree::isLeftOut(const QString &path, const QSet<QString> &leftOut)
{
    if (leftOut.isEmpty())
        return false;
    QStringList folder = foldersOf(path);
    // For "A/B/1.jpg" this tests "A/B", then "A". A file directly in the destination has no folder
    // to test and is never left out.
    for (; !folder.isEmpty(); folder.removeLast())
        if (leftOut.contains(folder.join(QLatin1Char('/'))))
            return true;
    return false;
}

FolderTree FolderTree::build(const QString &root, const QStringList &copies, const QSet<QString> &leftOut,
                             int context)
{
    FolderTree tree;
    // cleanPath() removes a trailing slash, after which fileName() would be empty.
    tree.rootName = QFileInfo(QDir::cleanPath(root)).fileName();
    // Without copies the destination's existing folders are not listed either; the tree has only
    // its root name.
    if (copies.isEmpty())
        return tree;
    Builder(root, copies, leftOut, context).walk(QString(), 0, {}, tree.rows);
    return tree;
}
