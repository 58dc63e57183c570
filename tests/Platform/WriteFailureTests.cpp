// Why a write failed, found on real drives: the file system's "No such file or directory"
// hides a read-only or full drive, a pulled drive and a missing folder alike.
#include "Platform/Settings/Defaults.h"
#include "Platform/Drives/Volumes.h"
#include "Platform/Drives/WriteFailure.h"
#include "tests/support/BackupTestMount.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The errno of creating `path`, as a copy's temporary is created; 0 when it was made.
int errorCreating(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return errno;
    ::close(fd);
    return 0;
}

struct DriveTrouble
{
    const char *name;
    // Done to the drive mounted at the given folder, whose "Wedding" folder was chosen.
    std::function<bool(BackupTestMount &drive)> happen;
    QString cause;
};

} // namespace

TEST(WriteFailure, AMissingFolderIsTracedToWhatReallyStoppedTheWrite)
{
    const DriveTrouble troubles[] = {
        {"readOnly", [](BackupTestMount &drive) { return drive.remountReadOnly(); }, QStringLiteral("Read-only file system")},
        {"full",
         [](BackupTestMount &drive) {
             fillUntilFree(drive.path(), 1);
             return true;
         },
         QStringLiteral("No space left on device")},
        {"unplugged", [](BackupTestMount &drive) { return drive.unmount(); }, QStringLiteral("the drive was unplugged")},
    };
    QTemporaryDir dir;
    const QString root = QFileInfo(dir.path()).canonicalFilePath();
    for (const DriveTrouble &trouble : troubles) {
        SCOPED_TRACE(trouble.name);
        const QString mountPoint = root + QLatin1Char('/') + QLatin1String(trouble.name);
        std::optional<BackupTestMount> drive = BackupTestMount::mount(mountPoint, QStringLiteral("1m"));
        if (!drive)
            GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
        const QString wedding = mountPoint + QStringLiteral("/Wedding");
        Volumes::shared().rememberDriveOf(wedding); // as when it is chosen
        ASSERT_TRUE(trouble.happen(*drive));

        const QString target = wedding + QStringLiteral("/Ceremony/IMG_0001.CR3");
        const int error = errorCreating(target);
        EXPECT_EQ(error, ENOENT);
        EXPECT_EQ(WriteFailure::cause(target, error), trouble.cause);
    }
    Defaults::standard().remove(Volumes::rememberedDrivesKey);
}

TEST(WriteFailure, AFolderReallyMissingIsNamedAndOtherErrorsKeepTheirWords)
{
    QTemporaryDir dir;
    const QString root = QFileInfo(dir.path()).canonicalFilePath();
    const QString target = root + QStringLiteral("/Wedding/Ceremony/IMG_0001.CR3");
    const int error = errorCreating(target);
    ASSERT_EQ(error, ENOENT);
    EXPECT_EQ(WriteFailure::cause(target, error), QStringLiteral("the folder %1/Wedding doesn't exist").arg(root));

    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/Wedding/Ceremony")));
    EXPECT_EQ(WriteFailure::cause(target, ENOENT), QStringLiteral("No such file or directory")); // the file itself
    EXPECT_EQ(WriteFailure::cause(target, ENOSPC), QStringLiteral("No space left on device"));
    EXPECT_EQ(WriteFailure::cause(target, ENODEV), QStringLiteral("the drive was unplugged"));
}
