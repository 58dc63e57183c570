/*
 * Writes, reads and lists files on disk, so that a test can compare a folder before and after an
 * operation.
 */
#pragma once

// Small real files for the file-operation tests.
#include "tests/support/ImmutableFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>

#include <sys/stat.h>

namespace FileOpsFixture {

// Makes missing parent folders first and replaces any earlier contents.
inline void putFile(const QString &path, const QByteArray &bytes = "x")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// The marker keeps an unreadable file apart from an empty one.
inline QByteArray fileContents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Every name in the folder, hidden ones included, sorted.
inline QStringList names(const QString &folder)
{
    QStringList all = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    all.sort();
    return all;
}

// A rename within a file system keeps this number and a copy gets another; 0 means the lookup
// failed.
inline ino_t inode(const QString &path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

using Immutable = ImmutableFile;

} // namespace FileOpsFixture
