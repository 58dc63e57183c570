/*
 * Fills two caches on demand, one of entry names and one of name-and-size keys, each by folder
 * path as spelled. Nothing is ever dropped, so later changes on disk go unseen by the same object.
 */
#include "Korvelo/IngestModel/Folders/FolderListings.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

// The reference points into the hash: a later call that inserts another folder may invalidate it.
const QStringList &FolderListings::entries(const QString &folder)
{
    auto found = m_entries.find(folder);
    if (found == m_entries.end())
        found = m_entries.insert(folder, QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                                    | QDir::NoDotAndDotDot,
                                                                QDir::Name));
    return *found;
}

const QSet<QString> &FolderListings::nameSizeKeys(const QString &folder)
{
    auto found = m_keys.find(folder);
    if (found != m_keys.end())
        return *found;
    QSet<QString> keys;
    QDirIterator walk(folder, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QFileInfo file(walk.next());
        if (!file.fileName().startsWith(QLatin1Char('.')))
            keys.insert(nameSizeKey(file.fileName(), file.size()));
    }
    return *m_keys.insert(folder, keys);
}

QString FolderListings::nameSizeKey(const QString &name, qint64 size)
{
    // "IMG_1.CR3" of 2048 bytes gives "img_1.cr3|2048", so names differing only in case match.
    return name.toLower() + QLatin1Char('|') + QString::number(size);
}
