#include "Korvelo/Navigator/FolderJournal.h"

#include <QFile>

FolderJournal::FolderJournal(const QStringList &folders, bool recursive)
    : m_events(FileEvents::Scope::Contents)
{
    QObject::connect(&m_events, &FileEvents::changed, &m_events, [this](const QStringList &paths) { note(paths); });
    QObject::connect(&m_events, &FileEvents::overflowed, &m_events, [this] { m_lostEvents = true; });
    m_events.watch(folders, recursive);
    const QStringList watched = m_events.watchedFolders();
    m_watchedThroughout = QSet<QString>(watched.cbegin(), watched.cend());
}

void FolderJournal::catchUp()
{
    m_events.catchUp();
    // A folder whose watch the kernel dropped, or that was moved away, is no longer among
    // the watched; one watched only later was not heard of from the start.
    const QStringList watched = m_events.watchedFolders();
    m_watchedThroughout.intersect(QSet<QString>(watched.cbegin(), watched.cend()));
}

bool FolderJournal::heardAllOf(const QString &folder) const
{
    return !m_lostEvents && m_watchedThroughout.contains(folder);
}

const std::set<std::string> &FolderJournal::touchedIn(const QString &folder) const
{
    static const std::set<std::string> none;
    const auto found = m_touched.constFind(folder);
    return found == m_touched.cend() ? none : *found;
}

void FolderJournal::note(const QStringList &paths)
{
    for (const QString &path : paths) {
        const qsizetype slash = path.lastIndexOf(u'/');
        m_touched[path.left(slash)].insert(QFile::encodeName(path.mid(slash + 1)).toStdString());
    }
}
