#pragma once

#include <QString>

// Keeping a file that could not be read before anything writes over it: it goes aside
// under a dated name beside the file it stood for, "<name>.damaged-<UTC time>", so the
// user can still recover what it held.
namespace DamagedFile {

// Renames `source` to the first free name "<filePath>.damaged-<yyyyMMddTHHmmssZ>" (with
// "-1", "-2"... when taken), never over an existing file. Returns the new path; throws
// AtomicFile::Failure naming `filePath` when it can't be moved.
QString setAside(const QString &source, const QString &filePath);

} // namespace DamagedFile
