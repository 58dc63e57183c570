#pragma once

#include "Platform/Error.h"

#include <QByteArray>
#include <QString>

// Whole-file writes that a crash can never leave half done: the bytes go to a hidden
// temporary beside the target, are flushed, renamed over the target, and the folder is
// flushed so the new name survives a power cut too.
namespace AtomicFile {

// The name of every temporary begins with this, followed by a UUID.
inline const QString temporaryPrefix = QStringLiteral(".kv-write-");

class Failure : public Korvelo::Error
{
public:
    Failure(const QString &path, int error);
    const QString &path() const noexcept { return m_path; }
    int error() const noexcept { return m_error; }

private:
    QString m_path;
    int m_error;
};

// Replaces (or creates) `path` with `bytes`. An existing file keeps its permissions.
// Throws Failure naming the file; on failure the old content is untouched.
void write(const QString &path, const QByteArray &bytes);

// Writes a new file at `path` the same way, but never over an existing one: the flushed
// temporary is renamed with RENAME_NOREPLACE. Throws Failure with EEXIST when the name is
// taken (the existing file is left alone), or naming the file for any other failure.
void create(const QString &path, const QByteArray &bytes);

// Flushes a folder's entries (new, renamed or removed names) to the medium. Returns 0 or
// the errno value.
int syncFolder(const QString &folder) noexcept;

// Flushes an open file's data, falling back from fdatasync to fsync where the file system
// refuses the former. Returns 0 or the errno value.
int syncData(int fd) noexcept;

} // namespace AtomicFile
