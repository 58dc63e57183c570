#pragma once

#include "KorveloCore/Support/ZipArchive.h"

// ZipArchive's work with libzip, inside the zip module (LazyModule): libzip brings
// OpenSSL with it, and only layout archives and markup exports need it. Reached through
// ZipArchive, which names the archive in its failures; what fails here throws
// std::runtime_error with the reason that follows ("it isn't a zip archive.").
namespace LibZipArchive {

// The archive read from `fd`, which it owns from then on, even when it throws.
struct zip *open(int fd);
// Every entry's name and declared size, in archive order; more than `mostEntries` throws.
QList<ZipArchive::Entry> entries(struct zip *archive, qint64 mostEntries);
// Up to `most` bytes of the entry.
QByteArray read(struct zip *archive, const ZipArchive::Entry &entry, qint64 most);
void discard(struct zip *archive);
// A new archive holding each entry's bytes under its name, deflated.
QByteArray created(const QList<std::pair<QString, QByteArray>> &entries);

} // namespace LibZipArchive
