#pragma once

#include "Korvelo/Navigator/FolderSort.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// One folder row of the navigator's folder lists. A row is kept by the node's identity,
// so a folder that stays in a list keeps its node (and with it its listing and the
// view's expansion of it) across re-listings.
//
// Main thread only, except listing(), which any thread may call.
class SidebarNode : public std::enable_shared_from_this<SidebarNode>
{
public:
    using Ptr = std::shared_ptr<SidebarNode>;

    // `isVolume` marks a root of the folder tree; it only decides the row's icon.
    SidebarNode(const QString &path, bool isVolume, SidebarNode *parent = nullptr);
    // A root titled otherwise than by its last path component ("/" by its disk's name).
    SidebarNode(const QString &path, const QString &name, bool isVolume);

    // The visible subfolders of `folder`, in the order the file system gives them:
    // real folders only (a symbolic link is not one), no names beginning with "." and no
    // names that are not valid UTF-8 (they could not be opened again from their text).
    // Nullopt when the folder can't be read, or vanishes or fails part-way.
    static std::optional<QStringList> listing(const QString &folder);

    const QString &path() const { return m_path; }
    const QString &name() const { return m_name; }
    bool isVolume() const { return m_isVolume; }
    SidebarNode *parent() const { return m_parent; }
    bool isLoaded() const { return m_loaded.has_value(); }

    // The subfolders in `sort` order, listing the folder on first use. An unreadable
    // folder gives none and stays unlisted, so the next call tries again.
    const QList<Ptr> &children(FolderSort sort);
    // Replaces the children with a re-listing, keeping the node of every folder still
    // there. False, changing nothing, when the folder was never listed or its set of
    // subfolders is the same.
    bool apply(const QStringList &paths);
    // Forgets the listing, so the next children() lists afresh.
    void forget();

    // The colour numbers of the folder's tags once read; nullopt until then.
    const std::optional<QList<int>> &tagColours() const { return m_tagColours; }
    void setTagColours(QList<int> colours) { m_tagColours = std::move(colours); }
    // Whether a read of the tags was started and not forgotten since.
    bool tagsAsked() const { return m_tagsAsked; }
    void setTagsAsked() { m_tagsAsked = true; }
    void forgetTags()
    {
        m_tagColours.reset();
        m_tagsAsked = false;
    }

    // The folder's modification time, read once; invalid (sorting as the distant past)
    // when it can't be read.
    QDateTime modified();

private:
    QString m_path;
    QString m_name;
    bool m_isVolume;
    SidebarNode *m_parent;
    std::optional<QList<Ptr>> m_loaded;
    std::optional<std::pair<FolderSort, QList<Ptr>>> m_sortedCache;
    std::optional<QDateTime> m_modified;
    std::optional<QList<int>> m_tagColours;
    bool m_tagsAsked = false;
};
