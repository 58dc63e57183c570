/*
 * Checks how a drive is sorted into a kind and that the kind gets a picture. The judging test
 * feeds parsed udev records and drive names straight to DriveInfo::judge(), so it needs no
 * hardware. The other two go through paths: they replace the mounts in the shared Volumes object
 * with made-up ones, ask about folders below them, and put the real mounts back at the end.
 */
#include "Korvelo/IngestWindow/Drives/DriveInfo.h"

#include "Korvelo/IngestWindow/Drives/DriveIcon.h"
#include "Platform/Drives/Volumes.h"
#include "tests/support/FakeMount.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

// What udev recorded for drives met in the field, as the kernel and udev leave them.
UdevProperties::Device recorded(const QByteArray &database, bool removable)
{
    // The removable flag is passed separately because it is not among the properties in the parsed
    // text.
    return {UdevProperties::parse(database), removable};
}

const UdevProperties::Device sataDisk = recorded("E:ID_BUS=ata\nE:ID_VENDOR=\nE:ID_MODEL=Samsung_SSD_870\n", false);
const UdevProperties::Device nvmeDisk = recorded("E:ID_MODEL=WD_BLACK SN770 1TB\nE:ID_SERIAL_SHORT=22\n", false);
const UdevProperties::Device sanDiskSSD = recorded("E:ID_BUS=usb\nE:ID_VENDOR=SanDisk\nE:ID_MODEL=Extreme_55AE\n", false);
const UdevProperties::Device shoutingVendor = recorded("E:ID_BUS=usb\nE:ID_VENDOR=  SANDISK\t\nE:ID_MODEL=PSSD\n", false);
const UdevProperties::Device sanDiskModel = recorded("E:ID_BUS=usb\nE:ID_VENDOR=Generic\nE:ID_MODEL=SanDisk 3.2Gen1\n", true);
const UdevProperties::Device cardReader = recorded("E:ID_BUS=usb\nE:ID_VENDOR=Generic-\nE:ID_MODEL=SD_MMC\n", true);
const UdevProperties::Device builtInReader = recorded("E:ID_PATH=pci-0000:03:00.0\nE:ID_NAME=SD32G\n", true);
const UdevProperties::Device usbDisk = recorded("E:ID_BUS=usb\nE:ID_VENDOR=Seagate\nE:ID_MODEL=Expansion\n", false);

} // namespace

TEST(DriveInfo, JudgesTheKindFromWhatUdevRecorded)
{
    // An empty device stands for a drive without a udev record, which is different from a record
    // with few fields.
    struct Case
    {
        const char *name;
        std::optional<UdevProperties::Device> device;
        QString driveName;
        DriveKind kind;
    };
    // The record comes before the name: "Extreme SSD" on the ATA disk stays internal, while the
    // same name on a Seagate USB disk makes it a SanDisk. A missing bus alone doesn't make a drive
    // internal, as the NVMe disk and the removable built-in reader show.
    const Case cases[] = {
        {"a second internal disk, whatever its name", sataDisk, "Extreme SSD", DriveKind::mac},
        {"an NVMe disk names no bus", nvmeDisk, "Data", DriveKind::mac},
        {"a SanDisk portable SSD", sanDiskSSD, "Work", DriveKind::sanDisk},
        {"the vendor in capitals and padded", shoutingVendor, "Work", DriveKind::sanDisk},
        {"the maker in the model field", sanDiskModel, "Work", DriveKind::sanDisk},
        {"a USB card reader", cardReader, "EOS_DIGITAL", DriveKind::external},
        {"a built-in removable reader", builtInReader, "NIKON D850", DriveKind::external},
        {"another USB disk", usbDisk, "Backup 2", DriveKind::external},
        {"another USB disk named by its owner", usbDisk, "Extreme SSD", DriveKind::sanDisk},
        {"named Extreme Pro", usbDisk, "Extreme Pro 2TB", DriveKind::sanDisk},
        {"no record: the name decides", std::nullopt, "Extreme SSD", DriveKind::sanDisk},
        {"no record and a plain name", std::nullopt, "Backup", DriveKind::external},
        {"the name must begin with it", std::nullopt, "My Extreme SSD", DriveKind::external},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DriveInfo::judge(c.device, c.driveName), c.kind) << c.name;
}

TEST(DriveInfo, ACardIsACardAndTheSystemDiskThisComputerWithoutAsking)
{
    Volumes::shared().setFakeMounts({fakeMount("/", "ext4"), fakeMount("/media/u/Extreme SSD", "exfat")});
    // The card flag wins even over a drive name that would otherwise mean SanDisk.
    EXPECT_EQ(DriveInfo::kind("/media/u/Extreme SSD/Jobs", true), DriveKind::card);
    // No other made-up mount contains this path, so it falls to "/", the system disk.
    EXPECT_EQ(DriveInfo::kind("/home/u/Pictures", false), DriveKind::mac);
    EXPECT_EQ(DriveInfo::kind("/media/u/Extreme SSD/Jobs", false), DriveKind::sanDisk)
        << "no device behind a made-up mount: judged by its name";
    // The mounts are shared by the whole process, so made-up ones would carry over into later
    // tests.
    Volumes::shared().useRealMounts();
}

TEST(DriveInfo, EveryKindHasAPicture)
{
    Volumes::shared().setFakeMounts({fakeMount("/", "ext4"), fakeMount("/media/u/Extreme Pro", "exfat")});
    for (const auto &[path, card] : {std::pair{QString("/media/u/Extreme Pro"), false}, {QString("/any"), true}}) {
        // A 32-point icon at a pixel ratio of 2 is a 64 × 64 image, so (32, 32) is its middle and
        // (0, 63) its bottom left corner.
        const QImage picture = DriveIcon::pixmap(path, 32, card, 2.0).toImage();
        ASSERT_EQ(picture.size(), QSize(64, 64));
        EXPECT_GT(qAlpha(picture.pixel(32, 32)), 200) << path.toStdString() << ": drawn in the middle";
        EXPECT_EQ(qAlpha(picture.pixel(0, 63)), 0) << path.toStdString() << ": the corner stays clear";
    }
    Volumes::shared().useRealMounts();
}
