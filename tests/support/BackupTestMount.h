#pragma once

#include "tests/support/CarriedMark.h"

#include <QString>

#include <optional>

// A real size-limited tmpfs (or a bind mount, or a loop-mounted disk image) made for one
// test and undone when it ends: backup drives that fill up, turn read-only or are pulled
// out. Made in a mount namespace private to the test process. Needs root; the factories
// give nothing when the machine refuses, and the test then skips saying why.
class BackupTestMount
{
public:
    // Mounts at `mountPoint` (created when missing, removed again at the end).
    static std::optional<BackupTestMount> mount(const QString &mountPoint, const QString &size = QStringLiteral("8m"));
    // Shows `folder` at `mountPoint`: a drive whose files outlive being pulled out and
    // plugged in again.
    static std::optional<BackupTestMount> bind(const QString &folder, const QString &mountPoint);
    // Mounts the ext4 disk image `imageFile` through a loop device at `mountPoint`: a
    // drive of its own file system, as a USB disk is. A missing image is made: 128 MB,
    // sparse, more than a backup keeps spare.
    static std::optional<BackupTestMount> image(const QString &imageFile, const QString &mountPoint);

    BackupTestMount(BackupTestMount &&other) noexcept;
    BackupTestMount &operator=(BackupTestMount &&) = delete;
    ~BackupTestMount();

    const QString &path() const { return m_path; }
    bool isMounted() const { return m_mounted; }

    bool remountReadOnly();
    // Grows or shrinks a tmpfs, keeping its files.
    bool resize(const QString &size);
    // Pulls the drive out: later writes under the path land on the folder beneath. A tmpfs
    // comes back empty but for the drive's mark (CarriedMark).
    bool unmount();
    bool mountAgain();

private:
    struct Medium
    {
        QString size;        // of a tmpfs
        QString boundFolder; // of a bind mount
        QString loopDevice;  // of a disk image
    };

    BackupTestMount(QString path, Medium medium, bool createdFolder);
    bool attach();
    static std::optional<BackupTestMount> make(const QString &mountPoint, Medium medium);

    QString m_path;
    Medium m_medium;
    bool m_createdFolder = false;
    bool m_mounted = false;
    CarriedMark m_mark;
};

// Fills a mounted tmpfs until fewer than `leave` bytes are free.
void fillUntilFree(const QString &folder, qint64 leave);
