/*
 * Checks how a device's UUID and label are read from the names of links laid out as udev does it.
 * One test covers turning an escaped link name back into text, the other finding the links that
 * lead to a given device, with a temporary folder in place of /dev/disk.
 */
#include "Platform/Drives/FileSystemIds.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(FileSystemIds, DecodesUdevLinkNames)
{
    // An escape is \x and two hex digits, standing for one byte. The bytes have to be joined
    // before they are read as UTF-8: \xc3\xab is two bytes but one letter. An escape that is cut
    // short or not hex stays as written.
    const struct
    {
        const char *name;
        QString link;
        QString decoded;
    } cases[] = {
        {"plain", "BACKUP", "BACKUP"},
        {"space", "My\\x20Drive", "My Drive"},
        {"slash", "a\\x2fb", "a/b"},
        {"utf8Bytes", "Zo\\xc3\\xab", QStringLiteral("Zo\u00eb")},
        {"notAnEscape", "a\\x2", "a\\x2"},
        {"notHex", "a\\xzz", "a\\xzz"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FileSystemIds::decodedName(c.link), c.decoded);
    }
}

// A folder laid out as udev's /dev/disk, its links pointing at stand-ins for devices.
TEST(FileSystemIds, FindsTheLinksThatPointAtTheDevice)
{
    QTemporaryDir dir;
    const QDir disk(dir.path());
    disk.mkpath("by-uuid");
    disk.mkpath("by-label");
    disk.mkpath("mapper");
    for (const char *device : {"sdb1", "sdc1"}) {
        QFile file(disk.filePath(device));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Relative targets are resolved from the folder that holds the link, so "../sdb1" in by-uuid
    // means the sdb1 beside that folder.
    ASSERT_TRUE(QFile::link("../sdb1", disk.filePath("by-uuid/1234-ABCD")));
    ASSERT_TRUE(QFile::link("../sdb1", disk.filePath("by-label/My\\x20Backup")));
    ASSERT_TRUE(QFile::link("../sdc1", disk.filePath("by-uuid/5678-EF01")));
    ASSERT_TRUE(QFile::link("../sdb1", disk.filePath("mapper/backup")));

    // The device may itself be given as a link: mapper/backup leads to sdb1 and gets the same ids.
    // A path that no link points at, a missing one, and sources that are not device paths give
    // empty ids, not an error.
    const struct
    {
        const char *name;
        QString device;
        FileSystemIds::Ids ids;
    } cases[] = {
        {"uuidAndLabel", disk.filePath("sdb1"), {"1234-ABCD", "My Backup"}},
        {"throughALink", disk.filePath("mapper/backup"), {"1234-ABCD", "My Backup"}},
        {"uuidOnly", disk.filePath("sdc1"), {"5678-EF01", std::nullopt}},
        {"notListed", disk.filePath("by-uuid"), {}},
        {"missing", disk.filePath("sdd1"), {}},
        {"notADevice", "tmpfs", {}},
        {"networkShare", "server:/export", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FileSystemIds::of(c.device, dir.path()), c.ids);
    }
}
