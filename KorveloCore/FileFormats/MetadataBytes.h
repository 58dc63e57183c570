#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The bytes of a photo file that hold its metadata, for readers that must not load a
// whole picture: a JPEG's up to its first scan (read in growing pieces, so a file of
// many megabytes costs a few kilobytes), any other file whole. Only reads; any thread.
namespace MetadataBytes {

// Absent when the file can't be opened or read.
std::optional<QByteArray> read(const QString &path);

} // namespace MetadataBytes
