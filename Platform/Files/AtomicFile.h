#pragma once

#include "Platform/Files/FileWriteError.h"

#include <QByteArray>
#include <QString>

// Whole-file writes that a crash can never leave half done: the bytes go to a hidden
// temporary beside the target, are flushed, renamed over the target, and the folder is
// flushed so the new name survives a power cut too.
namespace AtomicFile {

// The name of every temporary begins with this, followed by a UUID.
inline const QString temporaryPrefix = QStringLiteral(".kv-write-");

using Failure = Korvelo::FileWriteError;

// The failure to write `path`, naming the file alone: the user knows where it was going.
Failure failure(const QString &path, int error);

// Replaces (or creates) `path` with `bytes`. An existing file keeps its permissions.
// Throws Failure naming the file; on failure the old content is untouched.
void write(const QString &path, const QByteArray &bytes);

// Writes a new file at `path` the same way, but never over an existing one: the flushed
// temporary is renamed with RENAME_NOREPLACE. Throws Failure with EEXIST when the name is
// taken (the existing file is left alone), or naming the file for any other failure.
void create(const QString &path, const QByteArray &bytes);
// The same for the whole content of the open file `from`, read before into `bytes`: the
// kernel copies it from the file's cached pages where it can (FileDescriptor::writeCopy).
void createCopy(const QString &path, const QByteArray &bytes, int from);

// A replacement of a file written and flushed beside it but not yet in place, so that a
// caller holding a lock over the file's contents need hold it only over the rename: the
// flush takes the longest. Until put in place, the target is untouched; a replacement
// dropped without being put in place takes its temporary with it.
class Staged
{
public:
    // Writes and flushes `bytes`, copied from the open file `from` when one is given (see
    // createCopy); throws Failure naming `path`.
    Staged(const QString &path, const QByteArray &bytes, int from = -1);
    ~Staged();
    Staged(const Staged &) = delete;
    Staged &operator=(const Staged &) = delete;

    // Renames the flushed bytes over the target. Throws Failure; the target is then as it was.
    void putInPlace();
    // Renames them to the target's name only while no file has it; throws Failure with
    // EEXIST when one has.
    void putInPlaceUnlessTaken();
    // Flushes the folder, so the new name survives a power cut too. Throws Failure.
    void flushFolder() const;

private:
    void placed(int error);

    QString m_path;
    QString m_folder;
    QByteArray m_target;
    QByteArray m_temporary;
    bool m_placed = false;
};

// Gives the open file `fd` a further name, `path`, never over an existing one, and flushes
// the new name's folder so that it survives a power cut. Returns 0 or the errno value:
// EEXIST when the name is taken (the file there is left alone); EXDEV, EPERM, EMLINK or
// EOPNOTSUPP where the file system can't give it that name.
int link(int fd, const QString &path) noexcept;

// Flushes a folder's entries (new, renamed or removed names) to the medium. Returns 0 or
// the errno value.
int syncFolder(const QString &folder) noexcept;

// Flushes an open file's data, falling back from fdatasync to fsync where the file system
// refuses the former. Returns 0 or the errno value.
int syncData(int fd) noexcept;

} // namespace AtomicFile
