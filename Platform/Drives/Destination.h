#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>

#include <optional>

// A folder the user chose to copy into, and what tells that very folder apart from any
// other at its path: the mark written in it when it was chosen (DestinationMark) and the
// id of the file system that held it. A copyable value; remembered in the settings, in
// the project's record and in every backup job's line.
struct Destination
{
    // The chosen folder, absolute and canonical when chosen.
    QString folder;
    // The id in the folder's mark.
    QString mark;
    // The id of the file system that held the folder (FileSystemId), where it has one: a
    // copy of the folder on another drive carries the mark but not this.
    std::optional<QString> fileSystem;
    // Where that file system was mounted when the folder was chosen ("/" for the system
    // disk): the folder's place on its drive is what lies below it.
    QString mountPoint;

    // What the user calls it: the folder's name.
    QString name() const;
    // The folder's path below its drive's mount point; empty for the drive's root.
    QString placeOnDrive() const;
    // Whether `path` is the folder or lies below it.
    bool holds(const QString &path) const;

    // {"folder", "mark", "fileSystem" (left out when none), "mountPoint"}.
    QVariantMap toStored() const;
    // None unless "folder" and "mountPoint" are absolute paths and "mark" a non-empty text.
    static std::optional<Destination> fromStored(const QVariant &stored);

    friend bool operator==(const Destination &, const Destination &) = default;
};

Q_DECLARE_METATYPE(Destination)
