#pragma once

#include "Platform/Files/FileEvents.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <set>
#include <string>

// The names touched in some folders since it began, as the kernel reports them: what a
// hidden sheet tab's mark keeps, so that showing the tab again examines only those files
// rather than every photo of the sheet. A folder the kernel may not have reported in full
// (events lost to an overflow; a folder past the watch limit, gone or moved) is not vouched
// for, and all its files are examined again.
//
// Main thread only.
class FolderJournal
{
public:
    // Starts hearing of changes in `folders` (normalised paths), with the folders beneath
    // when `recursive`.
    FolderJournal(const QStringList &folders, bool recursive);
    FolderJournal(const FolderJournal &) = delete;
    FolderJournal &operator=(const FolderJournal &) = delete;

    // Takes in what the kernel has reported up to now, before the journal is read.
    void catchUp();
    // Whether every change in `folder` since the journal began is in touchedIn(): it has
    // been watched throughout and no event was lost.
    bool heardAllOf(const QString &folder) const;
    // The names of the entries of `folder` touched since the journal began, by their bytes.
    const std::set<std::string> &touchedIn(const QString &folder) const;

private:
    void note(const QStringList &paths);

    FileEvents m_events;
    QSet<QString> m_watchedThroughout; // as of the last catchUp()
    bool m_lostEvents = false;
    QHash<QString, std::set<std::string>> m_touched; // by folder
};
