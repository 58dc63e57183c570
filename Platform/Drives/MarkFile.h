#pragma once

#include <QString>

#include <optional>

// A small hidden file holding a random id (a UUID in lower-case hexadecimal with hyphens,
// and a newline) that tells one folder or drive apart from any other at the same path:
// the file read and written through the folder's open descriptor, so that it belongs to
// that very folder whatever is mounted or renamed on the way to it.
namespace MarkFile {

// The id in the file `fileName` of the folder open as `folder`. None when the file is
// missing or not a mark.
std::optional<QString> readAt(int folder, const QString &fileName);

// The id the folder carries, else a new one written durably (flushed, its folder flushed)
// without ever replacing a mark that appears meanwhile. A file system without Unix modes
// takes it without them. Throws AtomicFile::Failure naming `shownFolder`'s mark.
QString markAt(int folder, const QString &fileName, const QString &shownFolder);

} // namespace MarkFile
