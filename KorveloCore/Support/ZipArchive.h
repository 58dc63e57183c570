#pragma once

#include "Platform/Errors/Error.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

struct zip;

// A zip archive read in memory: its entries are listed and read into byte arrays, never
// unpacked to disk. Archives come from other people (layout files an agency hands out),
// so an archive is refused whole when a name would climb out of the folder it would be
// unpacked into, or when an entry is larger than the limits allow, whether it says so or
// only turns out so while it is read (a zip bomb).
//
// One archive per object, used from one thread at a time.
class ZipArchive
{
public:
    struct Limits
    {
        qint64 entryBytes = 32 * 1024 * 1024; // one entry, as declared and as read
        qint64 totalBytes = 256 * 1024 * 1024; // everything read from the archive
        qint64 entries = 10000;
    };

    // The sentence names the archive and says what is wrong with it.
    class Failure : public Korvelo::Error
    {
    public:
        using Korvelo::Error::Error;
    };

    struct Entry
    {
        QString name; // as stored, "/" between folders
        qint64 index = 0;
        qint64 size = 0; // declared
        bool isFolder = false;
    };

    // Opens the archive and checks every entry's name and declared size. Throws Failure.
    explicit ZipArchive(const QString &path);
    ZipArchive(const QString &path, Limits limits);
    ~ZipArchive();
    ZipArchive(const ZipArchive &) = delete;
    ZipArchive &operator=(const ZipArchive &) = delete;

    // In archive order.
    const QList<Entry> &entries() const { return m_entries; }

    // The entry's bytes. Throws Failure when its data is damaged, encrypted, or larger
    // than it declared or the limits allow.
    QByteArray read(const Entry &entry);

    // Writes a new archive at `path` (replacing one there) holding each entry's bytes under
    // its name, deflated, built in memory and written whole. Throws Failure naming it.
    static void create(const QString &path, const QList<std::pair<QString, QByteArray>> &entries);

    // Whether unpacking `name` would leave the target folder: an absolute name, a drive
    // letter, or a ".." step (with either slash).
    static bool escapesFolder(const QString &name);

private:
    Failure failure(const QString &reason) const;

    QString m_path;
    Limits m_limits;
    struct zip *m_archive = nullptr;
    QList<Entry> m_entries;
    qint64 m_bytesRead = 0;
};
