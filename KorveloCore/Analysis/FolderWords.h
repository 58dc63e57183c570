#pragma once

#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <optional>

// The words text recognition found in the photos of one folder, kept on disk so a later
// search reads no photo again while the file's size and date stay as they were. One JSON
// file per folder under the words root, named after a digest of the folder's path; an
// empty list is a photo read without text, not a photo never read.
//
// Any thread: each look-up and store takes the cache's own lock.
class FolderWords
{
public:
    // "Words" in the support folder.
    static QString root();
    // The words file of `folder` under `root`: the first 12 bytes of the SHA-256 digest
    // of the folder's cleaned path, as 24 hex digits, then ".json".
    static QString fileFor(const QString &folder, const QString &root);

    // Loads the folder's words file; a missing or damaged one gives an empty cache, which
    // the next save() replaces.
    FolderWords(const QString &folder, const QString &root);

    // The photo's stored words while its size is the same and its date moved by at most
    // a second; none otherwise, or when it was never read.
    std::optional<QStringList> words(const QString &photo) const;
    // Stores the photo's words with its size and date as they are now.
    void set(const QString &photo, const QStringList &words);
    // The words a photo shows, read by TextReader from its preview of at most 2048
    // pixels: the lines in order, or none when no picture can be made of the file.
    // Touches no cache; any thread, several at once.
    static std::optional<QStringList> read(const QString &photo);

    // Writes the file whole; a failure is ignored, and the next search reads those photos
    // again.
    void save() const;

private:
    struct Entry
    {
        qint64 size = -1;
        double modified = 0;
        QStringList text;
    };
    static Entry stamp(const QString &photo);

    QString m_file;
    mutable QMutex m_lock;
    QHash<QString, Entry> m_entries;
};
