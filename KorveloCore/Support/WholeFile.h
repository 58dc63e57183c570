#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// A small file read whole, for readers that must tell an unreadable file from an empty one.
namespace WholeFile {

// None when the file can't be opened or read.
std::optional<QByteArray> read(const QString &path);

} // namespace WholeFile
