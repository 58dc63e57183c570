#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

// Files and folders handed over to open, sorted into sheets: each folder a sheet of its
// own, and the files of one folder one sheet of that folder with the files selected.
namespace OpenedPaths {

struct FileGroup
{
    QString folder;          // the files' folder, "." and ".." resolved, links kept
    QSet<QString> selection; // the files' paths with symbolic links resolved
    friend bool operator==(const FileGroup &, const FileGroup &) = default;
};

struct Sheets
{
    // Folders in the order given, each once, less those that have a file group (they
    // open with their files selected).
    QStringList folders;
    // By folder path, ascending.
    QList<FileGroup> files;
};

// Sorts absolute paths; paths where nothing exists are left out.
Sheets sort(const QStringList &paths);

} // namespace OpenedPaths
