#include "Platform/Drives/DiskImages.h"

#include "tests/support/TmpfsMount.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <latch>
#include <thread>
#include <vector>

// Card images attached and pulled as the event rehearsal does it, in the test's own mount
// namespace (every test process has one), with a real ext2 image made by mke2fs.
namespace {

class DiskImagesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (const auto reason = DiskImages::unavailable())
            GTEST_SKIP() << reason->toStdString();
        const QString content = work.filePath(QStringLiteral("content/DCIM"));
        QDir().mkpath(content);
        QFile photo(content + QStringLiteral("/IMG_0001.JPG"));
        ASSERT_TRUE(photo.open(QIODevice::WriteOnly));
        photo.write("a photo");
        photo.close();
        QProcess make;
        make.start(QStringLiteral("mke2fs"), {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ext2"), QStringLiteral("-d"),
                                              work.filePath(QStringLiteral("content")), image, QStringLiteral("4M")});
        if (!make.waitForFinished() || make.exitCode() != 0)
            GTEST_SKIP() << "mke2fs (e2fsprogs) can't make a test image";
    }

    QTemporaryDir work;
    QString image = work.filePath(QStringLiteral("card.img"));
    QString mountPoint = work.filePath(QStringLiteral("CARD"));
};

} // namespace

// A card put in shows its files; pulled, they are gone; put back read-only, they are back
// and can't be changed.
TEST_F(DiskImagesTest, AttachShowsTheCardAndDetachPullsIt)
{
    const QString photo = mountPoint + QStringLiteral("/DCIM/IMG_0001.JPG");
    const DiskImages::Outcome attached = DiskImages::attach(image, mountPoint, false);
    ASSERT_EQ(attached.mountPoint, mountPoint) << attached.failure.toStdString();
    EXPECT_TRUE(QFile::exists(photo));
    EXPECT_EQ(DiskImages::detach(mountPoint, image), std::nullopt);
    EXPECT_FALSE(QFile::exists(photo));
    const DiskImages::Outcome again = DiskImages::attach(image, mountPoint, true);
    ASSERT_EQ(again.mountPoint, mountPoint) << again.failure.toStdString();
    QFile file(photo);
    EXPECT_FALSE(file.open(QIODevice::Append));
    EXPECT_EQ(DiskImages::detach(mountPoint, image), std::nullopt);
}

// What can't be done says why: an image that isn't there, a volume that isn't mounted.
TEST_F(DiskImagesTest, FailuresSayWhy)
{
    const DiskImages::Outcome missing = DiskImages::attach(work.filePath(QStringLiteral("gone.img")), mountPoint, true);
    EXPECT_FALSE(missing.mountPoint);
    EXPECT_TRUE(missing.failure.contains(QStringLiteral("gone.img"))) << missing.failure.toStdString();
    const auto notMounted = DiskImages::detach(mountPoint, image);
    ASSERT_TRUE(notMounted);
    EXPECT_TRUE(notMounted->contains(mountPoint)) << notMounted->toStdString();
}

// Only the image itself is ever pulled: a drive that is no disk image, or another image
// than the one named, is refused with the reason and stays mounted.
TEST_F(DiskImagesTest, AnythingButTheNamedImageIsLeftMounted)
{
    TmpfsMount drive(1 << 20);
    ASSERT_TRUE(drive.isMounted()) << drive.reason().toStdString();
    QFile mark(drive.filePath(QStringLiteral("on the drive")));
    ASSERT_TRUE(mark.open(QIODevice::WriteOnly));
    mark.close();
    const auto notAnImage = DiskImages::detach(drive.path(), image);
    ASSERT_TRUE(notAnImage);
    EXPECT_TRUE(notAnImage->contains(QStringLiteral("not the disk image ") + image)) << notAnImage->toStdString();
    EXPECT_TRUE(QFile::exists(mark.fileName()));

    ASSERT_TRUE(QFile::copy(image, work.filePath(QStringLiteral("other.img"))));
    const DiskImages::Outcome attached = DiskImages::attach(image, mountPoint, true);
    ASSERT_TRUE(attached.mountPoint) << attached.failure.toStdString();
    const auto otherImage = DiskImages::detach(mountPoint, work.filePath(QStringLiteral("other.img")));
    ASSERT_TRUE(otherImage);
    EXPECT_TRUE(otherImage->contains(image)) << otherImage->toStdString();
    EXPECT_TRUE(QFile::exists(mountPoint + QStringLiteral("/DCIM/IMG_0001.JPG")));
    EXPECT_EQ(DiskImages::notAttachedFrom(mountPoint, image), std::nullopt);
    EXPECT_EQ(DiskImages::detach(mountPoint, image), std::nullopt);
}

// The same image attached twice, as two rehearsals of one card do: pulling it at one mount
// point detaches that loop device only, and the other keeps its volume.
TEST_F(DiskImagesTest, TheSameImageAttachedTwiceIsPulledOnlyWhereItWasNamed)
{
    const QString second = work.filePath(QStringLiteral("SECOND"));
    const DiskImages::Outcome first = DiskImages::attach(image, mountPoint, true);
    ASSERT_TRUE(first.mountPoint) << first.failure.toStdString();
    const DiskImages::Outcome again = DiskImages::attach(image, second, true);
    ASSERT_TRUE(again.mountPoint) << again.failure.toStdString();
    EXPECT_EQ(DiskImages::detach(*again.mountPoint, image), std::nullopt);
    EXPECT_TRUE(QFile::exists(*first.mountPoint + QStringLiteral("/DCIM/IMG_0001.JPG")));
    EXPECT_EQ(DiskImages::notAttachedFrom(*first.mountPoint, image), std::nullopt);
    EXPECT_TRUE(DiskImages::notAttachedFrom(*again.mountPoint, image));
    EXPECT_EQ(DiskImages::detach(*first.mountPoint, image), std::nullopt);
}

// Cards put in at the same moment, as a rehearsal of several readers does, each get a loop
// device of their own: the kernel names the same free device to all who ask at once.
TEST_F(DiskImagesTest, CardsPutInAtOnceAllMount)
{
    constexpr int cards = 6;
    std::vector<QString> images, mountPoints;
    for (int i = 0; i < cards; ++i) {
        images.push_back(work.filePath(QStringLiteral("card%1.img").arg(i)));
        mountPoints.push_back(work.filePath(QStringLiteral("CARD%1").arg(i)));
        ASSERT_TRUE(QFile::copy(image, images.back()));
    }
    std::vector<DiskImages::Outcome> outcomes(cards);
    std::latch start(cards);
    {
        std::vector<std::jthread> readers;
        for (int i = 0; i < cards; ++i)
            readers.emplace_back([&, i] {
                start.arrive_and_wait();
                outcomes[size_t(i)] = DiskImages::attach(images[size_t(i)], mountPoints[size_t(i)], true);
            });
    }
    for (int i = 0; i < cards; ++i) {
        EXPECT_EQ(outcomes[size_t(i)].mountPoint, mountPoints[size_t(i)]) << outcomes[size_t(i)].failure.toStdString();
        if (outcomes[size_t(i)].mountPoint) {
            EXPECT_EQ(DiskImages::detach(mountPoints[size_t(i)], images[size_t(i)]), std::nullopt);
        }
    }
}
