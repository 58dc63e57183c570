#pragma once

#include <QByteArray>
#include <QString>

// The first bytes of a file, read with one open, one fstat and one read, so that readers
// parse a photo's metadata from memory instead of seeking through the file tag by tag. A
// file no longer than the limit is held whole. Read-ahead is off, as a card reader would
// otherwise fetch hundreds of kilobytes beyond the head for every photo.
//
// Each thread reads into one buffer of its own (ReadBuffer), reused while no head read
// before still holds it: a head is a plain implicitly shared value.
struct FileHead
{
    QByteArray bytes;     // at most the limit; empty when the file can't be read
    qint64 fileSize = -1; // -1 when the file can't be opened

    bool isWhole() const { return fileSize >= 0 && bytes.size() == fileSize; }

    static FileHead read(const QString &path, qsizetype limit);
};
