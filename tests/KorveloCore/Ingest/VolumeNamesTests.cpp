/*
 * Checks how folders are turned into drive names for display. The first test gives VolumeNames its
 * own reader and clock to see when a cached name is read anew; the others call the static reader
 * against a made-up mount table, which the fixture installs and takes away.
 */
#include "KorveloCore/Ingest/Cards/VolumeNames.h"

#include "Platform/Settings/Defaults.h"
#include "Platform/Drives/Volumes.h"
#include "tests/support/FakeMount.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QDateTime start = QDateTime::fromSecsSinceEpoch(1750000000, Qt::UTC);

} // namespace

TEST(VolumeNames, KeepsEachPathsNameForFiveSeconds)
{
    QDateTime now = start;
    int reads = 0;
    // The counter in each name shows which read produced it, so a repeated number means the name
    // came from the cache.
    VolumeNames names([&](const QString &path) { return QStringLiteral("%1 #%2").arg(path).arg(++reads); },
                      [&] { return now; });
    EXPECT_EQ(names.name("/media/card/DCIM"), "/media/card/DCIM #1");
    now = start.addMSecs(4900);
    // The trailing slash makes no difference: both spellings share one entry.
    EXPECT_EQ(names.name("/media/card/DCIM/"), "/media/card/DCIM #1") << "asked again within five seconds";
    EXPECT_EQ(names.name("/media/card/MISC"), "/media/card/MISC #2") << "every folder has its own entry";
    now = start.addMSecs(5000);
    EXPECT_EQ(names.name("/media/card/DCIM"), "/media/card/DCIM #3") << "read again once five seconds have passed";
}

class VolumeNamesReading : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        card = QDir(m_folder.path()).filePath("EOS_DIGITAL");
        ASSERT_TRUE(QDir().mkpath(card));
        Volumes::shared().setFakeMounts({fakeMount("/", "ext4"), fakeMount(card, "vfat")});
    }

    void TearDown() override
    {
        // The mount table and the remembered drives are shared by the whole process, so leaving
        // either behind would change later tests.
        Volumes::shared().useRealMounts();
        Defaults::standard().remove(Volumes::rememberedDrivesKey);
    }

    QTemporaryDir m_folder;
    QString card;
};

TEST_F(VolumeNamesReading, NamesDrivesAsTheUserKnowsThem)
{
    EXPECT_EQ(VolumeNames::readVolumeName("/"), "Computer") << "the system disk has no label here";
    EXPECT_EQ(VolumeNames::readVolumeName(m_folder.path()), "Computer");
    EXPECT_EQ(VolumeNames::readVolumeName(card), "EOS_DIGITAL");
    EXPECT_EQ(VolumeNames::readVolumeName(card + "/Jobs/Not Yet Made"), "EOS_DIGITAL")
        << "a planned folder takes the drive of its nearest existing folder";
}

TEST_F(VolumeNamesReading, SaysWhenARememberedDriveIsUnplugged)
{
    Volumes::shared().rememberDriveOf(card + "/Backups");
    // The card's folder still exists on disk; just its mount is gone, so the label must come from
    // the drive remembered above.
    Volumes::shared().setFakeMounts({fakeMount("/", "ext4")});
    EXPECT_EQ(VolumeNames::readVolumeName(card + "/Backups/Gala"), "EOS_DIGITAL (not plugged in)");
}

TEST_F(VolumeNamesReading, AnUnreadableMountTableGivesAQuestionMark)
{
    Volumes::shared().setFakeMounts({});
    EXPECT_EQ(VolumeNames::readVolumeName(card), "?");
}
