#include "Platform/Drives/UDisks2Images.h"

#include "tests/support/FakeUDisks2.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Disk images as an ordinary user attaches them: through UDisks2's calls on the system bus.
// udisksd can't run in a container (it needs udev to see its loop devices), so the calls
// go to a stand-in on the test's own bus, which answers as UDisks2 does and logs them.
namespace {

class UDisks2ImagesTest : public testing::Test
{
protected:
    explicit UDisks2ImagesTest(FakeUDisks2::Mounts mounts = FakeUDisks2::Mounts::allowed)
        : udisks(mounts)
    {
    }

    void SetUp() override
    {
        if (!udisks.isRunning())
            GTEST_SKIP() << udisks.reason().toStdString();
        QFile file(image);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, '\0'));
    }

    static QStringList callNames(const QList<QJsonObject> &calls)
    {
        QStringList names;
        for (const QJsonObject &call : calls)
            names.append(call.value(QStringLiteral("call")).toString());
        return names;
    }

    FakeUDisks2 udisks;
    QTemporaryDir work;
    QString image = work.filePath(QStringLiteral("CARD2.img"));
};

class UDisks2ImagesRefusedTest : public UDisks2ImagesTest
{
protected:
    UDisks2ImagesRefusedTest()
        : UDisks2ImagesTest(FakeUDisks2::Mounts::refused)
    {
    }
};

} // namespace

// Attached: the image file itself is handed over (opened read-only for a card) and mounted
// where UDisks2 says; UDisks2 then lists that mount as the image's loop device. Detached:
// unmounted by force, as a card pulled out, and its loop device deleted.
TEST_F(UDisks2ImagesTest, AnImageIsSetUpMountedAndPulledThroughUDisks2)
{
    const DiskImages::Outcome attached = UDisks2Images::attach(image, true);
    const QString mountPoint = QDir(udisks.mediaFolder()).filePath(QStringLiteral("CARD2"));
    ASSERT_EQ(attached.mountPoint, mountPoint) << attached.failure.toStdString();
    const std::optional<DiskImages::Volume> volume = UDisks2Images::volumeAt(mountPoint);
    ASSERT_TRUE(volume);
    EXPECT_EQ(volume->device, QStringLiteral("/dev/loop7"));
    EXPECT_EQ(volume->image, image);
    EXPECT_FALSE(UDisks2Images::volumeAt(work.path()));

    EXPECT_EQ(UDisks2Images::detach(*volume), std::nullopt);
    const QList<QJsonObject> calls = udisks.calls();
    ASSERT_EQ(callNames(calls), QStringList({"LoopSetup", "Mount", "Unmount", "Delete"}));
    EXPECT_EQ(calls[0].value(QStringLiteral("file")).toString(), image);
    EXPECT_TRUE(calls[0].value(QStringLiteral("read-only")).toBool());
    EXPECT_TRUE(calls[2].value(QStringLiteral("force")).toBool());
    const QString loop = QStringLiteral("/org/freedesktop/UDisks2/block_devices/loop7");
    for (const QJsonObject &call : calls.mid(1))
        EXPECT_EQ(call.value(QStringLiteral("object")).toString(), loop) << call.value(QStringLiteral("call")).toString().toStdString();
    EXPECT_FALSE(UDisks2Images::volumeAt(mountPoint));
}

// A mount UDisks2 refuses gives its reason, and the loop device set up for it goes again.
TEST_F(UDisks2ImagesRefusedTest, ARefusedMountSaysWhyAndLeavesNoLoopDevice)
{
    const DiskImages::Outcome attached = UDisks2Images::attach(image, false);
    EXPECT_FALSE(attached.mountPoint);
    EXPECT_TRUE(attached.failure.contains(image)) << attached.failure.toStdString();
    EXPECT_TRUE(attached.failure.contains(QStringLiteral("Not authorized"))) << attached.failure.toStdString();
    const QList<QJsonObject> calls = udisks.calls();
    EXPECT_EQ(callNames(calls), QStringList({"LoopSetup", "Mount", "Delete"}));
    EXPECT_FALSE(calls.value(0).value(QStringLiteral("read-only")).toBool());
}

// Neither route without root or UDisks2: a process that isn't root, on a machine whose
// system bus has no UDisks2, is told why.
TEST(UDisks2Images, WithoutUDisks2OnTheBusItSaysWhy)
{
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/system_bus_socket");
    const auto reason = UDisks2Images::unavailable();
    ASSERT_TRUE(reason);
    EXPECT_TRUE(reason->contains(QStringLiteral("UDisks2"))) << reason->toStdString();
}
