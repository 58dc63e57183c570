/*
 * Lists a folder's subfolders with POSIX directory calls and keeps them as child nodes in two
 * layers: the loaded list, and a sorted copy for the order asked for last. children() fills both
 * on demand, apply() takes a re-listing and reuses the nodes it can, and forget() drops both. Code
 * that replaces the loaded list must also reset the sorted copy, or children() goes on returning
 * the old rows.
 */
#include "Korvelo/Navigator/SidebarNode.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// children() returns a reference, so an unreadable folder needs an empty list that outlives the
// call.
const QList<SidebarNode::Ptr> noChildren;

std::optional<QString> decodedName(const char *bytes)
{
    // Stateless makes a sequence cut off at the end of the name an error too, instead of being
    // held back for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString name = utf8.decode(QByteArrayView(bytes));
    if (utf8.hasError())
        return std::nullopt;
    return name;
}

void sortNodes(QList<SidebarNode::Ptr> &nodes, FolderSort sort)
{
    FolderSorts::sortBy(
        nodes, sort, [](const SidebarNode::Ptr &node) { return node->name(); },
        [](const SidebarNode::Ptr &node) { return FolderSorts::dateKey(node->modified()); });
}

} // namespace

SidebarNode::SidebarNode(const QString &path, bool isVolume, SidebarNode *parent)
    : SidebarNode(path, QFileInfo(path).fileName(), isVolume)
{
    // The delegated constructor sets no parent, so it is filled in here. The pointer is raw
    // because the parent's lists own this node; a shared one would form a cycle.
    m_parent = parent;
}

SidebarNode::SidebarNode(const QString &path, const QString &name, bool isVolume)
    : m_path(QDir::cleanPath(path))
    , m_name(name)
    , m_isVolume(isVolume)
    , m_parent(nullptr)
{
}

std::optional<QStringList> SidebarNode::listing(const QString &folder)
{
    const QByteArray encoded = QFile::encodeName(folder);
    DIR *dir = opendir(encoded.constData());
    if (!dir)
        return std::nullopt;
    QStringList paths;
    bool failed = false;
    for (;;) {
        // readdir returns null both at the end and on an error, and only errno tells them apart.
        // It is cleared each round because a failed fstatat may have left it set.
        errno = 0;
        const dirent *entry = readdir(dir);
        if (!entry) {
            failed = errno != 0;
            break;
        }
        if (entry->d_name[0] == '.')
            continue;
        // lstat, since a symbolic link to a folder is not a folder of this one; an entry
        // gone since readdir is simply not listed.
        struct stat info;
        if (fstatat(dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(info.st_mode))
            continue;
        if (const auto name = decodedName(entry->d_name))
            paths.append(QDir::cleanPath(folder + QLatin1Char('/') + *name));
    }
    closedir(dir);
    if (failed)
        return std::nullopt;
    return paths;
}

const QList<SidebarNode::Ptr> &SidebarNode::children(FolderSort sort)
{
    if (!m_loaded) {
        const auto paths = listing(m_path);
        if (!paths)
            return noChildren;
        QList<Ptr> nodes;
        for (const QString &path : *paths)
            nodes.append(std::make_shared<SidebarNode>(path, false, this));
        m_loaded = std::move(nodes);
        m_sortedCache.reset();
    }
    // Only one order is kept, so another sort rebuilds the copy. The returned reference holds
    // until then, or until apply() or forget().
    if (!m_sortedCache || m_sortedCache->first != sort) {
        QList<Ptr> sorted = *m_loaded;
        sortNodes(sorted, sort);
        m_sortedCache = std::make_pair(sort, std::move(sorted));
    }
    return m_sortedCache->second;
}

bool SidebarNode::apply(const QStringList &paths)
{
    if (!m_loaded)
        return false;
    QSet<QString> wanted;
    for (const QString &path : paths)
        wanted.insert(QDir::cleanPath(path));
    QHash<QString, Ptr> current;
    for (const Ptr &child : *m_loaded)
        current.insert(child->path(), child);
    // Compared as sets: a listing of b, a against loaded a, b changes nothing.
    if (wanted == QSet<QString>(current.keyBegin(), current.keyEnd()))
        return false;
    QList<Ptr> nodes;
    for (const QString &path : paths) {
        // With a and b loaded, a listing of b and c keeps b's node, makes one for c and lets go of
        // a's.
        const Ptr kept = current.value(QDir::cleanPath(path));
        nodes.append(kept ? kept : std::make_shared<SidebarNode>(path, false, this));
    }
    m_loaded = std::move(nodes);
    m_sortedCache.reset();
    return true;
}

void SidebarNode::forget()
{
    m_loaded.reset();
    m_sortedCache.reset();
}

QDateTime SidebarNode::modified()
{
    // A missing folder stores an invalid date, which still counts as read, so the disk is not
    // asked again.
    if (!m_modified) {
        const QFileInfo info(m_path);
        m_modified = info.exists() ? info.lastModified() : QDateTime();
    }
    return *m_modified;
}
