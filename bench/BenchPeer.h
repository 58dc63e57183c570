#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The peer tools the copy benchmarks measure themselves against (cp, sync, sha256sum,
// rsync), each run as a process of its own from the search path.
namespace BenchPeer {

// Runs `program` to its end and returns what it wrote to its standard output, or nothing
// when it could not start or did not exit with 0.
std::optional<QByteArray> run(const QString &program, const QStringList &arguments);

} // namespace BenchPeer
