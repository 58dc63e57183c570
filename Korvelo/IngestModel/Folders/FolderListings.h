#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

// The folder listings of one settings build, each read once however often it is asked:
// every replan repeats them, and a project's drives may be slow. Unreadable folders list
// nothing. One build's own; not for sharing between threads.
class FolderListings
{
public:
    // The entry names of `folder`, hidden ones included, in a stable (sorted) order.
    const QStringList &entries(const QString &folder);
    // The name-and-size keys ("name in lower case|size") of every file at any depth below
    // `folder`, hidden files left out.
    const QSet<QString> &nameSizeKeys(const QString &folder);
    static QString nameSizeKey(const QString &name, qint64 size);

private:
    QHash<QString, QStringList> m_entries;
    QHash<QString, QSet<QString>> m_keys;
};
