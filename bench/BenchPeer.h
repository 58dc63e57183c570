#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// What the file benchmarks measure themselves against: the peer tools (cp, sync,
// sha256sum, rsync), each run as a process of its own from the search path, and a file
// replaced by hand.
namespace BenchPeer {

// Runs `program` to its end and returns what it wrote to its standard output, or nothing
// when it could not start or did not exit with 0.
std::optional<QByteArray> run(const QString &program, const QStringList &arguments);

// Seconds to copy `files`, read from a cold cache, into `folder` with cp and flush them
// with sync; the copies are removed afterwards, so each round starts alike.
double coldCopySeconds(const QStringList &files, const QString &folder);

// Whether a replacement by hand ends by flushing the folder, so that the rename itself
// survives a power cut.
enum class FolderFlush { skipped, done };

// Replaces `path` with `bytes` as most programs do it: write a temporary beside it, fsync,
// rename, and with `FolderFlush::done` fsync the folder; no check. False when a step failed.
bool replaceByHand(const QByteArray &path, const QByteArray &bytes, FolderFlush folderFlush = FolderFlush::skipped);

} // namespace BenchPeer
