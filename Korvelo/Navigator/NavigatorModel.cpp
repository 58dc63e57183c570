#include "Korvelo/Navigator/NavigatorModel.h"

#include "Korvelo/ContactSheet/Grid/FinderTags.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QIcon>
#include <QPointer>
#include <QThreadPool>

namespace {

QIcon iconOf(const SidebarNode &node)
{
    static QFileIconProvider provider;
    if (node.isVolume() && node.path() == QLatin1String("/")) {
        // The theme's computer, asked for alone: the style asks the theme for a fallback
        // no common theme holds as well, and each name a theme lacks has Qt read the
        // index of every theme it inherits (hicolor's long one most of all) at launch.
        const QIcon computer = QIcon::fromTheme(QStringLiteral("computer"));
        return computer.isNull() ? provider.icon(QFileIconProvider::Computer) : computer;
    }
    return provider.icon(node.isVolume() ? QFileIconProvider::Drive : QFileIconProvider::Folder);
}

} // namespace

NavigatorModel::NavigatorModel(QList<SidebarNode::Ptr> roots, FolderSort sort, QObject *parent)
    : QAbstractItemModel(parent)
    , m_roots(std::move(roots))
    , m_sort(sort)
{
}

void NavigatorModel::setRoots(QList<SidebarNode::Ptr> roots)
{
    changeLayout([&] { m_roots = std::move(roots); });
}

void NavigatorModel::setSort(FolderSort sort)
{
    if (sort != m_sort)
        changeLayout([&] { m_sort = sort; });
}

SidebarNode *NavigatorModel::node(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<SidebarNode *>(index.internalPointer()) : nullptr;
}

const QList<SidebarNode::Ptr> &NavigatorModel::rowsOf(SidebarNode *parent) const
{
    if (!parent)
        return m_roots;
    return parent->children(m_sort);
}

QModelIndex NavigatorModel::indexOf(const SidebarNode *node) const
{
    return indexOf(node, true);
}

// Walks up to a root, checking at each step that the parent still shows the node; only
// folders already listed are looked at unless `listing`.
QModelIndex NavigatorModel::indexOf(const SidebarNode *node, bool listing) const
{
    if (!node)
        return {};
    SidebarNode *parent = node->parent();
    if (parent) {
        if (!listing && !parent->isLoaded())
            return {};
        if (!indexOf(parent, listing).isValid())
            return {};
    }
    const auto &rows = rowsOf(parent);
    for (qsizetype row = 0; row < rows.size(); ++row)
        if (rows[row].get() == node)
            return createIndex(int(row), 0, rows[row].get());
    return {};
}

QModelIndex NavigatorModel::indexOf(const QString &path) const
{
    const QString target = QDir::cleanPath(path);
    return findListed([&](const QModelIndex &at) { return node(at)->path() == target; });
}

// Level by level, never listing a folder: only rows the tree already has are visited.
QModelIndex NavigatorModel::findListed(const std::function<bool(const QModelIndex &)> &found) const
{
    QModelIndexList level;
    for (int row = 0; row < rowCount(); ++row)
        level.append(index(row, 0));
    while (!level.isEmpty()) {
        QModelIndexList next;
        for (const QModelIndex &at : level) {
            if (found(at))
                return at;
            if (node(at)->isLoaded())
                for (int row = 0; row < rowCount(at); ++row)
                    next.append(index(row, 0, at));
        }
        level = next;
    }
    return {};
}

void NavigatorModel::changeLayout(const std::function<void()> &change)
{
    emit layoutAboutToBeChanged();
    const QModelIndexList before = persistentIndexList();
    // The nodes of the old rows, kept alive until their indexes are moved.
    QList<SidebarNode::Ptr> oldRoots = m_roots;
    QList<QList<SidebarNode::Ptr>> oldRows;
    for (const QModelIndex &at : before)
        for (SidebarNode *folder = node(at); folder->parent(); folder = folder->parent())
            oldRows.append(folder->parent()->children(m_sort));
    change();
    QModelIndexList after;
    for (const QModelIndex &at : before)
        after.append(indexOf(node(at), false));
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

void NavigatorModel::relist(const QModelIndex &index, std::function<void(bool)> done)
{
    SidebarNode *folder = node(index);
    if (!folder)
        return;
    const QString path = folder->path();
    const quint64 listing = ++m_newestListing[path];
    QPointer<NavigatorModel> self(this);
    // Only plain values cross to the pool: a persistent index belongs to the main thread.
    const std::weak_ptr<SidebarNode> weakFolder = folder->weak_from_this();
    QThreadPool::globalInstance()->start([=] {
        const QStringList paths = SidebarNode::listing(path).value_or(QStringList());
        // Handed to the application object, which outlives the model; the model and the
        // folder are checked on the main thread, where they may have gone meanwhile.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [=] {
                const auto shown = weakFolder.lock();
                if (!self || !shown || !self->indexOf(shown.get(), false).isValid()
                    || self->m_newestListing.value(path) != listing)
                    return;
                const bool changed = self->apply(shown.get(), paths);
                if (done)
                    done(changed);
            },
            Qt::QueuedConnection);
    });
}

bool NavigatorModel::apply(SidebarNode *folder, const QStringList &paths)
{
    if (!folder || !folder->isLoaded())
        return false;
    bool changed = false;
    changeLayout([&] { changed = folder->apply(paths); });
    return changed;
}

void NavigatorModel::forget(const QModelIndex &index)
{
    if (SidebarNode *folder = node(index))
        changeLayout([&] { folder->forget(); });
}

QModelIndex NavigatorModel::index(int row, int column, const QModelIndex &parent) const
{
    const auto &rows = rowsOf(node(parent));
    if (column != 0 || row < 0 || row >= rows.size())
        return {};
    return createIndex(row, 0, rows[row].get());
}

QModelIndex NavigatorModel::parent(const QModelIndex &child) const
{
    SidebarNode *folder = node(child);
    return folder ? indexOf(folder->parent(), false) : QModelIndex();
}

int NavigatorModel::rowCount(const QModelIndex &parent) const
{
    if (parent.column() > 0)
        return 0;
    return int(rowsOf(node(parent)).size());
}

int NavigatorModel::columnCount(const QModelIndex &) const
{
    return 1;
}

bool NavigatorModel::hasChildren(const QModelIndex &parent) const
{
    SidebarNode *folder = node(parent);
    if (!folder)
        return !m_roots.isEmpty();
    // Asking never lists: an unlisted folder keeps its triangle until it is opened.
    return !folder->isLoaded() || !folder->children(m_sort).isEmpty();
}

// Rows are drawn without dots first and again when the colours arrive, so scrolling never
// waits on the file system.
QList<int> NavigatorModel::tags(SidebarNode *folder) const
{
    if (!FinderTags::enabled())
        return {};
    if (folder->tagColours())
        return *folder->tagColours();
    if (folder->tagsAsked())
        return {};
    folder->setTagsAsked();
    QPointer<NavigatorModel> self(const_cast<NavigatorModel *>(this));
    const std::weak_ptr<SidebarNode> weakFolder = folder->weak_from_this();
    const QString path = folder->path();
    FinderTags::queue().async([=] {
        const QList<int> colours = FinderTags::colourNumbers(path);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [=] {
                const auto shown = weakFolder.lock();
                if (!self || !shown || !shown->tagsAsked())
                    return;
                shown->setTagColours(colours);
                const QModelIndex row = self->indexOf(shown.get(), false);
                if (!colours.isEmpty() && row.isValid())
                    emit self->dataChanged(row, row, {tagColoursRole});
            },
            Qt::QueuedConnection);
    });
    return {};
}

void NavigatorModel::forgetFinderTags()
{
    findListed([this](const QModelIndex &at) {
        node(at)->forgetTags();
        emit dataChanged(at, at, {tagColoursRole});
        return false;
    });
}

QVariant NavigatorModel::data(const QModelIndex &index, int role) const
{
    SidebarNode *folder = node(index);
    if (!folder)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return folder->name();
    case Qt::ToolTipRole:
        return folder->path();
    case Qt::DecorationRole:
        return iconOf(*folder);
    case tagColoursRole:
        return QVariant::fromValue(tags(folder));
    default:
        return {};
    }
}
