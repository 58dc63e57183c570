/*
 * Checks how a device node's path is turned into the D-Bus object path UDisks2 uses for it.
 */
#include "Platform/Drives/UDisks2.h"

#include <gtest/gtest.h>

TEST(UDisks2, blockDevicesAreNamedAsUDisks2NamesThem)
{
    // An object path can't hold a hyphen, so dm-0 becomes dm_2d0, with the hyphen's hex code 2d.
    struct Row
    {
        const char *device;
        const char *object;
    } rows[] = {
        {"/dev/sdb1", "/org/freedesktop/UDisks2/block_devices/sdb1"},
        {"/dev/mmcblk0p1", "/org/freedesktop/UDisks2/block_devices/mmcblk0p1"},
        {"/dev/dm-0", "/org/freedesktop/UDisks2/block_devices/dm_2d0"},
        {"/dev/loop7", "/org/freedesktop/UDisks2/block_devices/loop7"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(UDisks2::blockObject(row.device), row.object) << row.device;
}
