#pragma once

#include <QString>

// A drive of its own file system for one test: a disk image on a loop device, formatted
// ext4, exFAT or FAT, mounted wherever the test says (any folder, at any depth), pulled
// out, mounted again elsewhere, reformatted. exFAT and FAT go through FUSE (exfat-fuse on
// the device, fusefat), as they read on a machine without the kernel's drivers: file
// systems without Unix modes; fusefat's mount does not even name its device.
// Needs root; where the machine refuses, isReady() is false and reason() says why, for
// GTEST_SKIP. Unmounted and let go when destroyed. The test process has its mounts to itself.
class LoopDrive
{
public:
    enum class Kind { ext4, exfat, fat };

    // The image file is made at `image` (128 MB, sparse).
    LoopDrive(Kind kind, const QString &image);
    ~LoopDrive();
    LoopDrive(const LoopDrive &) = delete;
    LoopDrive &operator=(const LoopDrive &) = delete;

    bool isReady() const { return !m_device.isEmpty(); }
    const QString &reason() const { return m_reason; }
    Kind kind() const { return m_kind; }
    // Where it is mounted now; empty while it is not.
    const QString &mountPoint() const { return m_mountPoint; }

    // Mounts it at `folder`, made when missing. Pulls it out first when it is mounted.
    bool mountAt(const QString &folder, bool readOnly = false);
    // Pulls it out, as a drive is: lazily, open files do not keep it in place.
    bool unmount();
    // A new empty file system on the same image: another UUID, no files. Unmounted first.
    bool reformat();

private:
    bool format();
    bool run(const QString &program, const QStringList &arguments, QString *output = nullptr);

    Kind m_kind;
    QString m_image;
    QString m_device;
    QString m_mountPoint;
    QString m_reason;
};
