#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Zip archives for reader tests, written by libzip.
namespace ZipFixture {

struct File
{
    QString name; // a name ending in "/" is a folder
    QByteArray bytes{};
};

// Writes `files` (deflated) into a new archive at `path`.
void write(const QString &path, const QList<File> &files);

// Rewrites the uncompressed size that the archive at `path` declares for `name`, in its
// local header and its central directory entry, as a hostile archive would.
void setDeclaredSize(const QString &path, const QString &name, quint32 size);

} // namespace ZipFixture
