/*
 * Checks the reading of Linux mountinfo text into entries and the search for the mount that holds
 * a path. Single lines go through MountTable::parse first, good and bad, then a whole table with a
 * bad line in it. The search test parses its own small table and hands the entries to
 * MountTable::containing. MountTable::holds is checked apart, on the rule that a folder's name
 * must match whole.
 */
#include "Platform/Drives/MountTable.h"

#include <gtest/gtest.h>

namespace {

// One line and what it should give. The fields after parsed default to empty, so a rejected line
// leaves them out; they are compared only when parsed is true.
struct Row
{
    const char *name;
    QByteArray line;
    bool parsed;
    QString mountPoint = {};
    QString root = {};
    QString fileSystemType = {};
    QString source = {};
};

// Gives a line of more than 8000 bytes, 3000 of them in the mount point and 5000 in the options,
// so a reader with a short fixed line buffer would fail its row.
QByteArray longLine()
{
    const QByteArray folder = "/media/root/" + QByteArray(3000, 'x');
    return "50 27 8:17 / " + folder + " rw," + QByteArray(5000, 'o') + " shared:9 - exfat /dev/sdb1 rw";
}

} // namespace

TEST(MountTable, ParsesEachKindOfLine)
{
    // The doubled backslash puts a literal \040 in the line: octal for 4 * 8 = 32, a space.
    // Likewise \011 is a tab, \012 a line feed and \134 a backslash. An escape is exactly three
    // octal digits, so \0401 gives a space and then 1, while \9 and \04 stay as written. Optional
    // fields vary in number, so the lone dash marks where the file system type begins.
    const std::vector<Row> rows = {
        {"kernelDocExample", "36 35 98:0 /mnt1 /mnt/parent rw,noatime master:1 - ext3 /dev/root rw,errors=continue",
         true, "/mnt/parent", "/mnt1", "ext3", "/dev/root"},
        {"noOptionalFields", "21 27 0:20 / /proc rw,relatime - proc proc rw", true, "/proc", "/", "proc", "proc"},
        {"severalOptionalFields", "40 27 8:1 / /data rw shared:1 master:2 propagate_from:3 unbindable - xfs /dev/sda1 rw",
         true, "/data", "/", "xfs", "/dev/sda1"},
        {"mountdirWithSpace", "45 27 8:17 / /media/root/My\\040Card rw - vfat /dev/sdb1 rw", true,
         "/media/root/My Card", "/", "vfat", "/dev/sdb1"},
        {"tabNewlineBackslash", "46 27 8:18 / /mnt/a\\011b\\012c\\134d rw - ext4 /dev/sdc\\0401 rw", true,
         "/mnt/a\tb\nc\\d", "/", "ext4", "/dev/sdc 1"},
        {"backslashNotAnEscape", "47 27 8:19 / /mnt/x\\9y\\04 rw - ext4 /dev/sdd rw", true, "/mnt/x\\9y\\04", "/",
         "ext4", "/dev/sdd"},
        {"utf8Name", "48 27 8:20 / /media/root/Zo\xc3\xab rw - exfat /dev/sde1 rw", true,
         QStringLiteral("/media/root/Zo\u00eb"), "/", "exfat", "/dev/sde1"},
        {"bindMountOfASubfolder", "49 27 8:1 /photos/2024 /srv/photos rw,relatime - ext4 /dev/sda1 rw", true,
         "/srv/photos", "/photos/2024", "ext4", "/dev/sda1"},
        {"networkShare", "51 27 0:50 / /mnt/nas rw - nfs4 server:/export/photos rw,vers=4.2", true, "/mnt/nas", "/",
         "nfs4", "server:/export/photos"},
        {"veryLongLine", longLine(), true, "/media/root/" + QString(3000, 'x'), "/", "exfat", "/dev/sdb1"},
        {"missingSeparator", "36 35 98:0 /mnt1 /mnt/parent rw,noatime master:1 ext3 /dev/root rw", false},
        {"separatorTooEarly", "36 35 98:0 - ext3 /dev/root rw a b c", false},
        {"tooFewFieldsAfterSeparator", "36 35 98:0 / /mnt rw - ext3", false},
        {"idNotANumber", "x 35 98:0 / /mnt rw - ext3 /dev/root rw", false},
        {"relativeMountPoint", "36 35 98:0 / mnt rw - ext3 /dev/root rw", false},
        {"empty", "", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QList<MountTable::Entry> entries = MountTable::parse(row.line);
        // A bad line gives no entry at all, not an empty one. Being fatal, this check also guards
        // the reads of entries[0] below.
        ASSERT_EQ(entries.size(), row.parsed ? 1 : 0);
        if (!row.parsed)
            continue;
        EXPECT_EQ(entries[0].mountPoint, row.mountPoint);
        EXPECT_EQ(entries[0].root, row.root);
        EXPECT_EQ(entries[0].fileSystemType, row.fileSystemType);
        EXPECT_EQ(entries[0].source, row.source);
    }
}

TEST(MountTable, KeepsGoodLinesAroundBadOnesInKernelOrder)
{
    const QByteArray table = "27 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                             "garbage\n"
                             "60 27 8:17 / /media/root/CARD rw,nosuid - vfat /dev/sdb1 rw\n"
                             "61 60 0:5 / /media/root/CARD rw - tmpfs tmpfs rw"; // no final line feed
    const QList<MountTable::Entry> entries = MountTable::parse(table);
    // The garbage line is dropped without a gap, so mounts 60 and 61 stand at indexes 1 and 2, and
    // the last line counts without its line feed.
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].mountId, 27);
    EXPECT_EQ(entries[1].options, "rw,nosuid");
    EXPECT_EQ(entries[2].mountId, 61);
    EXPECT_EQ(entries[2].parentId, 60);
}

TEST(MountTable, ContainingPicksTheLongestMountPointByWholeComponents)
{
    // Mounts 2 and 4 share one folder, and CARD2 begins with the letters of CARD, so neither the
    // first match nor a plain text prefix gives the right answers below.
    const QList<MountTable::Entry> entries = MountTable::parse("1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                                               "2 1 8:17 / /media/root/CARD rw - vfat /dev/sdb1 rw\n"
                                                               "3 1 8:33 / /media/root/CARD2 rw - vfat /dev/sdc1 rw\n"
                                                               "4 2 0:40 / /media/root/CARD rw - tmpfs tmpfs rw\n");
    struct Case
    {
        const char *path;
        int mountId;
    } cases[] = {
        {"/", 1},
        {"/home/root/photo.jpg", 1},
        {"/media/root/CARD2/DCIM/100/IMG_0001.JPG", 3},
        {"/media/root/CARDX", 1},
        {"/media/root/CARD", 4}, // the later mount over the same folder hides the earlier one
        {"/media/root/CARD/DCIM", 4},
    };
    // For /media/root/CARDX neither card folder matches as a whole name, so the search falls back
    // to the root, mount 1.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        const MountTable::Entry *entry = MountTable::containing(entries, c.path);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->mountId, c.mountId);
    }
    // An empty table has no root mount to fall back to, so the answer is null.
    EXPECT_EQ(MountTable::containing({}, "/anything"), nullptr);
}

TEST(MountTable, HoldsOnlyWholeFolderNames)
{
    // A folder holds itself and what lies below it, but not its parent, nor a neighbour whose name
    // merely starts the same: /srv/backup2 is not inside /srv/backup.
    const struct
    {
        const char *mountPoint;
        const char *path;
        bool holds;
    } cases[] = {
        {"/", "/anything", true},
        {"/srv/backup", "/srv/backup", true},
        {"/srv/backup", "/srv/backup/Jobs", true},
        {"/srv/backup", "/srv/backup2", false},
        {"/srv/backup", "/srv", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(MountTable::holds(c.mountPoint, c.path), c.holds);
    }
}
