/*
 * Exercises PhotoRewrite::replace, which applies byte edits to a photo by way of a temporary file
 * beside it and hands that file to a caller's check before the swap. One test follows a successful
 * swap, the others a failed check, locked or read-only photos and a full disk. After each failure
 * the photo must keep its contents or the error must name the right reason.
 */
#include "KorveloCore/Metadata/OwnWrites.h"
#include "KorveloCore/Metadata/Embedded/PhotoRewrite.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TmpfsMount.h"

#include "tests/support/WriteErrors.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/xattr.h>

namespace {

const QString prefix = QStringLiteral(".kv-test-");

QStringList leftovers(const QString &folder)
{
    return QDir(folder).entryList(QDir::Hidden | QDir::Files).filter(prefix);
}

// Passes whatever was written, so a refusal in the tests that use it must come from somewhere
// other than the check.
const PhotoRewrite::Check accept = [](const QString &, QByteArrayView) { return true; };

} // namespace

TEST(PhotoRewrite, SwapsInTheEditedFileWithThePhotosAttributes)
{
    QTemporaryDir dir;
    const QString photo = dir.filePath(QStringLiteral("IMG_1.JPG"));
    TestFiles::put(photo, "0123456789");
    ASSERT_EQ(::chmod(QFile::encodeName(photo).constData(), 0640), 0);
    // Not all file systems take user attributes; where this call fails, the attribute part below
    // is left out. The 7 counts the letters of "wedding" without a terminating zero.
    const bool tagged = ::setxattr(QFile::encodeName(photo).constData(), "user.xdg.tags", "wedding", 7, 0) == 0;

    QString checked;
    // The edit starts at offset 2 and replaces 3 bytes, so "234" gives way to "abcdef" and ten
    // bytes become thirteen.
    PhotoRewrite::replace(photo, prefix, TestFiles::contents(photo), ByteEdits(2, 3, "abcdef"),
                          [&](const QString &temporary, QByteArrayView written) {
                              // Keeps the temporary's name for the checks below, as the file no
                              // longer goes by it once the swap is done.
                              checked = temporary;
                              return written == QByteArrayView("01abcdef56789");
                          });

    EXPECT_EQ(TestFiles::contents(photo), "01abcdef56789");
    EXPECT_TRUE(QFileInfo(checked).fileName().startsWith(prefix));
    EXPECT_TRUE(QFileInfo(checked).fileName().endsWith(QStringLiteral("-IMG_1.JPG")));
    struct stat info;
    ASSERT_EQ(::stat(QFile::encodeName(photo).constData(), &info), 0);
    // The mask drops the file type bits and keeps the permissions, which a newly created file
    // would not have by itself.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    if (tagged) {
        // getxattr adds no terminating zero; the zeroed buffer supplies the one that the string
        // comparison needs.
        char value[16] = {};
        EXPECT_EQ(::getxattr(QFile::encodeName(photo).constData(), "user.xdg.tags", value, sizeof value), 7);
        EXPECT_STREQ(value, "wedding");
    }
    EXPECT_TRUE(OwnWrites::recent(photo, 10));
    EXPECT_TRUE(leftovers(dir.path()).isEmpty());
}

TEST(PhotoRewrite, AFailedCheckLeavesThePhotoAndNoTemporary)
{
    QTemporaryDir dir;
    const QString photo = dir.filePath(QStringLiteral("IMG_2.JPG"));
    TestFiles::put(photo, "0123456789");
    const auto error = writeError([&] {
        PhotoRewrite::replace(photo, prefix, TestFiles::contents(photo), ByteEdits(0, 1, "x"),
                              [](const QString &, QByteArrayView) { return false; });
    });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->reason(), XMP::WriteError::Reason::WouldBreakFile);
    EXPECT_EQ(TestFiles::contents(photo), "0123456789");
    EXPECT_TRUE(leftovers(dir.path()).isEmpty());
    // Only a write that went through may be noted as our own.
    EXPECT_FALSE(OwnWrites::recent(photo, 10));
}

TEST(PhotoRewrite, LockedPhotosAndReadOnlyDisksAreRefused)
{
    QTemporaryDir dir;
    const QString photo = dir.filePath(QStringLiteral("IMG_3.JPG"));
    TestFiles::put(photo, "0123456789");
    const auto rewrite = [&] { PhotoRewrite::replace(photo, prefix, "0123456789", ByteEdits(0, 1, "x"), accept); };

    // Replacing a file by rename needs write permission on the folder, not on the file, so this
    // mode alone would not stop a swap.
    ASSERT_EQ(::chmod(QFile::encodeName(photo).constData(), 0444), 0);
    auto error = writeError(rewrite);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->reason(), XMP::WriteError::Reason::ReadOnly);
    EXPECT_STREQ(error->what(), "Left IMG_3.JPG untouched: it is locked or read-only.");
    // Writable again, so that the next refusal can only be due to the immutable flag.
    ASSERT_EQ(::chmod(QFile::encodeName(photo).constData(), 0644), 0);

    // Setting the flag takes privileges and a file system that supports it; otherwise chattr fails
    // and this part is passed over.
    if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), photo}) == 0) {
        error = writeError(rewrite);
        // Cleared before the assertion, which may leave the test early: an immutable file could
        // not be deleted with its temporary folder.
        QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), photo});
        ASSERT_TRUE(error);
        EXPECT_EQ(error->reason(), XMP::WriteError::Reason::ReadOnly);
    }
    EXPECT_EQ(TestFiles::contents(photo), "0123456789");
    EXPECT_TRUE(leftovers(dir.path()).isEmpty());

    TmpfsMount volume(64 * 1024);
    if (!volume.isMounted())
        GTEST_SKIP() << qPrintable(volume.reason());
    const QString onVolume = volume.filePath(QStringLiteral("IMG_4.JPG"));
    // The photo has to be in place before the remount, after which nothing can be written to the
    // volume.
    TestFiles::put(onVolume, "0123456789");
    ASSERT_TRUE(volume.remountReadOnly()) << qPrintable(volume.reason());
    error = writeError([&] { PhotoRewrite::replace(onVolume, prefix, "0123456789", ByteEdits(0, 1, "x"), accept); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->reason(), XMP::WriteError::Reason::ReadOnly);
    EXPECT_STREQ(error->what(), "Left IMG_4.JPG untouched: its disk is read-only.");
}

TEST(PhotoRewrite, AFullDiskLeavesThePhotoAndNoTemporary)
{
    TmpfsMount volume(256 * 1024);
    if (!volume.isMounted())
        GTEST_SKIP() << qPrintable(volume.reason());
    const QString photo = volume.filePath(QStringLiteral("IMG_5.JPG"));
    // The edit keeps the length, so photo and temporary together need 300 KiB on a 256 KiB volume.
    // The photo itself fits, and space runs out while the copy is written.
    const QByteArray old(150 * 1024, 'p');
    TestFiles::put(photo, old);
    const auto error = writeError([&] { PhotoRewrite::replace(photo, prefix, old, ByteEdits(0, 1, "x"), accept); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->reason(), XMP::WriteError::Reason::FileFailed);
    EXPECT_EQ(error->error(), ENOSPC);
    EXPECT_STREQ(error->what(), "Left IMG_5.JPG untouched: No space left on device.");
    EXPECT_EQ(TestFiles::contents(photo), old);
    EXPECT_TRUE(leftovers(volume.path()).isEmpty());
}
