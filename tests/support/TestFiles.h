#pragma once

#include <QByteArray>
#include <QString>

// Plain file reading and writing for test set-up and checks.
namespace TestFiles {

// The file's bytes, or empty when it can't be read.
QByteArray contents(const QString &path);

// Writes `bytes` to `path`, creating missing folders; a failure fails the running test.
void put(const QString &path, const QByteArray &bytes);

// Whether anything is at `path`, a dangling symbolic link too.
bool exists(const QString &path);

} // namespace TestFiles
