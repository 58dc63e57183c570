#pragma once

#include <QString>

#include <optional>

// The mark a chosen folder carries: a MarkFile in the folder itself, written when the user
// chooses the folder as a destination. Whatever is mounted or renamed around it, a folder
// with the mark is the folder chosen, and a folder without it is not.
namespace DestinationMark {

// The file's name in the chosen folder.
inline const QString fileName = QStringLiteral(".korvelo-destination");

// The id in the mark of the folder open as `folder`: read through the descriptor, it is
// the mark of that very folder. None when the file is missing or not a mark.
std::optional<QString> readAt(int folder);

// The id of the folder open as `folder` (named `path` in failures), given it now when it
// has none (MarkFile::markAt). Throws AtomicFile::Failure naming the mark (read-only, no
// permission, full).
QString mark(int folder, const QString &path);

} // namespace DestinationMark
