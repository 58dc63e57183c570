#pragma once

#include "KorveloCore/Support/ByteEdits.h"
#include "Platform/Files/FileDescriptor.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// One rewrite of a photo file through a hidden temporary in the photo's folder: written,
// given the photo's permissions, owner and extended attributes, flushed to the medium,
// checked by the caller, then renamed over the photo. Until commit() the photo is
// untouched, and on every way out short of it the temporary is removed.
//
// Every failure throws XMP::WriteError naming the photo: a locked photo or a read-only
// disk as readOnly, any other file error as fileFailed with its errno value. One thread
// at a time; the caller holds XMP::fileLock() where its rewrite needs it.
class PhotoRewrite
{
public:
    // Creates the temporary, named `prefix` + a new UUID + "-" + the photo's name.
    // Refuses a locked photo first (see ensureWritable).
    PhotoRewrite(const QString &photo, const QString &prefix);
    ~PhotoRewrite();
    PhotoRewrite(const PhotoRewrite &) = delete;
    PhotoRewrite &operator=(const PhotoRewrite &) = delete;

    const QString &temporary() const { return m_temporary; }

    void write(QByteArrayView bytes);
    // Gives the temporary the photo's mode, owner and "user." extended attributes, flushes
    // its data and closes it. Call once, after the last write and before checking it.
    void finish();
    // A photo's whole content together with the file it was read from, still open: a
    // rewrite from it has the kernel copy the large runs it keeps from the file's cached
    // pages (FileDescriptor::writeCopy), and is checked against `bytes` all the same.
    struct Original
    {
        QByteArray bytes;
        FileDescriptor file;
    };

    // The photo's first version, kept under `root` (XMP::backupPath) as the rewrite
    // commits, unless a copy is there already. The photo's own file, read as `photo`, takes
    // the backup's name by a hard link, flushed, just before the rename takes the photo's
    // name from it: nothing is copied, and until the rename the backup is no name of a file
    // that anything writes into. Where the file system can't link it there (the backups on
    // another disk, one without hard links), a flushed copy of its bytes is made instead
    // (XMP::backupOnce).
    struct FirstVersion
    {
        QString root;
        const Original *photo = nullptr;
    };

    // Notes the program's own write of the photo, keeps its first version when asked,
    // renames the temporary over it and flushes the folder.
    void commit(const std::optional<FirstVersion> &first = std::nullopt);

    // The whole rewrite of a photo whose new content is `original` with `edits`: the
    // temporary is written, flushed and read back, and replaces the photo only when it
    // holds exactly those bytes and `check` (given its path and bytes) accepts it;
    // otherwise it is deleted and wouldBreakFile thrown.
    using Check = std::function<bool(const QString &temporary, QByteArrayView written)>;
    static void replace(const QString &photo, const QString &prefix, QByteArrayView original, const ByteEdits &edits,
                        const Check &check);

    // Reads the photo and keeps it open; throws fileFailed naming it.
    static Original open(const QString &path);
    static void replace(const QString &photo, const QString &prefix, const Original &original, const ByteEdits &edits,
                        const Check &check);
    // The rewrite of `original` with `edits` that keeps the photo's first version (see
    // FirstVersion).
    static void replace(const QString &photo, const QString &prefix, QByteArrayView original, const ByteEdits &edits,
                        const Check &check, const FirstVersion &first);

    // Throws readOnly when the user locked the photo (no write permission for its owner,
    // or the immutable or append-only flag) or its disk is read-only: renaming over it
    // would succeed, and the user's lock must hold.
    static void ensureWritable(const QString &photo);
    // Gives the open file `fd` the photo's mode, owner and "user." extended attributes (the
    // file manager's tags among them); 0 or the errno value of the first failing call.
    static int copyAttributes(const QString &photo, int fd);
    // The whole file; throws fileFailed naming it.
    static QByteArray readAll(const QString &path);
    // The same for the photo of a rewrite, into a buffer the rewrites of the process
    // share. Call it with XMP::fileLock() held.
    static QByteArray readPhoto(const QString &path);
    // The photo of a rewrite read into that buffer, kept open (see open()).
    static Original openPhoto(const QString &path);

private:
    static FileDescriptor openToRead(const QString &path);
    static QByteArray read(const QString &path, QByteArray bytes);
    static QByteArray readOpen(const QString &path, int fd, QByteArray bytes);
    static void replace(const QString &photo, const QString &prefix, QByteArrayView original, int originalFile,
                        const ByteEdits &edits, const Check &check, const std::optional<FirstVersion> &first);
    QString keepFirstVersion(const FirstVersion &first);
    void writeKept(const QList<QByteArrayView> &pieces, QByteArrayView original, int originalFile);
    void fail(int error);

    QString m_photo;
    QString m_temporary;
    FileDescriptor m_file;
    bool m_committed = false;
};
