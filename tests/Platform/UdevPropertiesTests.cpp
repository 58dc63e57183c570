/*
 * Checks that a udev database record is parsed into its properties, and that a mount without a
 * block device behind it gives no record.
 */
#include "Platform/Drives/UdevProperties.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(UdevProperties, ReadsThePropertyLinesOfADatabaseAndSkipsTheRest)
{
    // Of the five E: lines, the one with an empty key and the one without '=' are dropped, which
    // leaves three.
    const QByteArray recorded = "S:disk/by-id/usb-SanDisk_Extreme_SSD_3232-0:0\n"
                                "W:12\n"
                                "I:31415926\n"
                                "E:ID_VENDOR=SanDisk\n"
                                "E:ID_MODEL=Extreme 55AE\n"
                                "E:ID_FS_LABEL=Extreme=SSD\n"
                                "E:=no key\n"
                                "E:NOEQUALS\n"
                                "G:systemd\n";
    const auto properties = UdevProperties::parse(recorded);
    EXPECT_EQ(properties.size(), 3);
    EXPECT_EQ(properties.value("ID_VENDOR"), "SanDisk");
    EXPECT_EQ(properties.value("ID_MODEL"), "Extreme 55AE") << "spaces inside a value stay";
    EXPECT_EQ(properties.value("ID_FS_LABEL"), "Extreme=SSD") << "only the first '=' separates";
}

TEST(UdevProperties, AFileSystemWithoutABlockDeviceHasNoRecord)
{
    QTemporaryDir folder; // on the test's own file system, which may be a block device
    // A path that doesn't exist gives an empty answer too, whatever the folder above it lies on.
    EXPECT_FALSE(UdevProperties::ofMount(folder.path() + "/missing"));
    EXPECT_FALSE(UdevProperties::ofMount("/proc")) << "procfs has no block device";
}
