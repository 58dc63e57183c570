#pragma once

#include <QString>
#include <QVariant>

#include <optional>

// A drive as the program knows it: the file system mounted at one folder, or one that
// was mounted there and is now unplugged. A copyable value.
struct Drive
{
    // Where the drive is (or was) mounted, absolute and canonical; "/" for the system disk.
    QString mountPoint;
    // Whether the drive is attached at `mountPoint` now.
    bool mounted = false;
    // The file system's identity, where it has one (a tmpfs or a bind mount of a folder
    // has neither).
    std::optional<QString> uuid;
    std::optional<QString> label;
    // The id of the mark the drive was given when a folder on it was chosen
    // (DriveIdentity): what tells it apart from another drive at the same mount point.
    std::optional<QString> identity = std::nullopt;

    // What the user calls the drive: its label, else its mount point's last component.
    QString name() const;

    // The stored form, remembered for a folder: {"mountPoint": text, "uuid": text,
    // "label": text, "identity": text}, each but "mountPoint" left out when absent.
    // `mounted` is not stored.
    QVariantMap toStored() const;
    // Nullopt unless `stored` is a dictionary with an absolute "mountPoint" text; a
    // "uuid", "label" or "identity" that is not a non-empty text counts as absent. Read back as
    // unplugged; the caller knows better.
    static std::optional<Drive> fromStored(const QVariant &stored);

    friend bool operator==(const Drive &, const Drive &) = default;
};
