/*
 * Tests reading a serial number out of the enciphered block in a camera file. The helpers build on
 * each other: encipher() codes a byte, blockWith() places a coded serial in noise, and
 * cameraFile() wraps such a block in directories that point to it. Tests of read() go through a
 * whole file on disk, while those of fromBlock() hand over the block and the model name directly,
 * which isolates the position rules.
 */
#include "KorveloCore/Photos/SonySerial.h"

#include "tests/support/ImageFiles.h"
#include "tests/support/TestFiles.h"

#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// The camera's cipher: each byte b below 249 is stored as b³ mod 249.
char encipher(unsigned char b)
{
    // The product is computed as int, so it cannot overflow: 7 becomes 343 mod 249 = 94. Cubing
    // modulo 249 maps no two bytes to the same value, and 249 to 255 stay as they are, so each
    // stored byte has exactly one original.
    return b < 249 ? char((b * b * b) % 249) : char(b);
}

// A block holding `serial` at `offset`, enciphered, the rest filled with noise.
QByteArray blockWith(qsizetype offset, const QByteArray &serial)
{
    QByteArray block(0x200, '\0');
    // The cast keeps the low eight bits of i * 37. As 37 is odd, the noise runs through all 256
    // byte values before it repeats.
    for (int i = 0; i < block.size(); ++i)
        block[i] = encipher(static_cast<unsigned char>(i * 37));
    for (qsizetype i = 0; i < serial.size(); ++i)
        block[offset + i] = encipher(static_cast<unsigned char>(serial[i]));
    return block;
}

struct CameraFile
{
    bool littleEndian = true;
    bool sonyHeader = true;
    // The count the directory entry claims, kept apart from blockBytes, the bytes really in the
    // file, so that a test can make the two disagree.
    quint32 blockCount = 64;
    qsizetype blockBytes = 64;
};

// A TIFF-structured camera file: IFD0 pointing at the Exif IFD, whose maker note's IFD
// holds the 0x9050 entry; the block carries serial 0123456789ab where the ILCE-6700
// keeps it.
QByteArray cameraFile(const CameraFile &shape)
{
    QByteArray file;
    const auto u16 = [&](quint16 v) {
        char b[2];
        shape.littleEndian ? qToLittleEndian(v, b) : qToBigEndian(v, b);
        file.append(b, 2);
    };
    const auto u32 = [&](quint32 v) {
        char b[4];
        shape.littleEndian ? qToLittleEndian(v, b) : qToBigEndian(v, b);
        file.append(b, 4);
    };
    // Writes a directory with a single entry: 2 bytes for the number of entries, 12 for the entry
    // and 4 for the offset of the next directory, where 0 means none. These 18 bytes are the 18 in
    // the offsets below.
    const auto ifd = [&](quint16 tag, quint16 type, quint32 count, quint32 value) {
        u16(1);
        u16(tag);
        u16(type);
        u32(count);
        u32(value);
        u32(0);
    };
    // Offsets count from the start of the file, so the parts must be appended in exactly this
    // order: the 8-byte TIFF header, IFD0 at 8, the Exif IFD at 26 and the maker note at 44.
    const quint32 makerNote = 8 + 18 + 18;
    const quint32 header = shape.sonyHeader ? 12 : 0;
    file.append(shape.littleEndian ? "II" : "MM");
    u16(42);
    u32(8);
    ifd(0x8769, 4, 1, 8 + 18);
    ifd(0x927c, 7, header + 18, makerNote);
    if (shape.sonyHeader)
        file.append("SONY DSC \0\0\0", 12);
    // The block follows the maker note's directory: at 44 + 12 + 18 = 74 with the SONY header, at
    // 62 without it.
    ifd(0x9050, 7, shape.blockCount, makerNote + header + 18);
    // Passing true also lets leftJustified cut: the 512-byte block shrinks to 64 bytes or is
    // padded to 4096. The serial fills bytes 56 to 61, so even the shortest block holds it whole.
    file.append(blockWith(56, QByteArray::fromHex("0123456789ab")).leftJustified(shape.blockBytes, '\x11', true));
    return file;
}

} // namespace

TEST(SonySerial, ReadsTheBlockOfAFileOnlyWithinItsBounds)
{
    QTemporaryDir dir;
    // Counts from 64 to 4096 are accepted. The serial lies within the first 62 bytes in every row,
    // so the refusals come from the count or from missing block bytes, not from a missing serial.
    const struct
    {
        const char *name;
        CameraFile shape;
        bool found;
    } rows[] = {
        {"little-endian", {true, true, 64, 64}, true},
        {"big-endian", {false, true, 64, 64}, true},
        {"maker note without SONY header", {true, false, 64, 64}, true},
        {"4096 bytes", {true, true, 4096, 4096}, true},
        {"63 bytes", {true, true, 63, 64}, false},
        {"4097 bytes", {true, true, 4097, 4097}, false},
        {"a count of 4 GB", {true, true, 0xffffffff, 4096}, false},
        {"block cut short", {true, true, 4096, 1000}, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = dir.filePath(QString::fromLatin1(row.name) + ".ARW");
        TestFiles::put(path, cameraFile(row.shape));
        const auto serial = SonySerial::read(path, QStringLiteral("ILCE-6700"));
        EXPECT_EQ(serial, row.found ? std::optional<QString>(QStringLiteral("0123456789ab")) : std::nullopt);
    }
}

TEST(SonySerial, PositionDependsOnTheModel)
{
    // The bytes f9 and fe are not below 249, so they check that deciphering leaves such values
    // alone.
    const QByteArray serial = QByteArray::fromHex("0123f9fe4567");
    const struct
    {
        const char *model;
        qsizetype offset;
        // The model decides the length as well as the position: six bytes at most offsets here,
        // five at 0xf0 and four at 0x7c, which is 124.
        const char *expected;
    } rows[] = {
        {"ILCE-7M3", 0x88, "0123f9fe4567"}, {"ILCE-7RM4A", 0x88, "0123f9fe4567"}, {"ILME-FX3", 0x88, "0123f9fe4567"},
        {"ILCE-1", 0x8a, "0123f9fe4567"},   {"SLT-A99V", 0xf0, "0123f9fe45"},     {"ILCA-77M2", 0xf0, "0123f9fe45"},
        {"NEX-6", 0x7c, "0123f9fe"},        {"ILCE-7", 0x7c, "0123f9fe"},         {"ILCE-7M4", 136, "0123f9fe4567"},
        {"ILCE-6700", 56, "0123f9fe4567"},  {"ZV-E1", 56, "0123f9fe4567"},        {"ILCE-7M2", 124, "0123f9fe"},
        {"ILCE-6100A", 136, "0123f9fe4567"}, {"ILCE-6400A", 136, "0123f9fe4567"}, {"ILCE-6400", 136, "0123f9fe4567"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.model);
        EXPECT_EQ(SonySerial::fromBlock(blockWith(row.offset, serial), QString::fromLatin1(row.model)),
                  QString::fromLatin1(row.expected));
    }
}

TEST(SonySerial, UnknownLayoutsAndShortBlocksGiveNothing)
{
    // The serial sits where an ILCE-7M3 keeps it, so a model taken for that layout would give a
    // result. The lower-case name shows that case matters.
    const QByteArray block = blockWith(0x88, "abcdef");
    for (const char *model :
         {"DSC-RX100M7", "Stellar", "NEX-7", "NEX-5N", "Lunar", "ZV-1", "ZV-E10M2", "Canon EOS R5", "ilce-7m3"}) {
        SCOPED_TRACE(model);
        EXPECT_FALSE(SonySerial::fromBlock(block, QString::fromLatin1(model)));
    }
    // Six bytes from 0x88 end just before 0x8e, so 0x8d bytes are one too few and 0x8e are exactly
    // enough.
    EXPECT_FALSE(SonySerial::fromBlock(block.first(0x8d), QStringLiteral("ILCE-7M3")));
    EXPECT_TRUE(SonySerial::fromBlock(block.first(0x8e), QStringLiteral("ILCE-7M3")));
    EXPECT_FALSE(SonySerial::fromBlock({}, QStringLiteral("ILCE-7M3")));
}

TEST(SonySerial, FilesWithoutTheTagGiveNothing)
{
    EXPECT_FALSE(SonySerial::read(ImageFiles::sample("Sony.jpg"), QStringLiteral("ILCE-7M3")));
    EXPECT_FALSE(SonySerial::read(ImageFiles::sample("missing.ARW"), QStringLiteral("ILCE-7M3")));
}

TEST(SonySerial, BlankSerialsAndUnmarkedNewBlocksGiveNothing)
{
    // A serial made up only of 00 and ff bytes counts as blank, even when the two are mixed.
    for (const char *hex : {"000000000000", "ffffffffffff", "00ff00ffff00"}) {
        SCOPED_TRACE(hex);
        EXPECT_FALSE(SonySerial::fromBlock(blockWith(136, QByteArray::fromHex(hex)), QStringLiteral("ILCE-7M4")));
    }
    // One other byte makes it a serial, and the zeros in front and the ff at the end are then
    // kept.
    EXPECT_EQ(SonySerial::fromBlock(blockWith(136, QByteArray::fromHex("000012ab34ff")), QStringLiteral("ILCE-7M4")),
              QStringLiteral("000012ab34ff"));

    // The newest bodies hold a serial only behind five zero bytes at the block's start.
    QByteArray marked = blockWith(56, QByteArray::fromHex("0123456789ab"));
    // The noise starts with a zero but goes on with 37, so the five-zero mark is absent.
    EXPECT_FALSE(SonySerial::fromBlock(marked, QStringLiteral("ILCE-1M2")));
    // Zero enciphers to zero, so the mark can be written as plain zeros.
    marked.replace(0, 5, QByteArray(5, '\0'));
    EXPECT_EQ(SonySerial::fromBlock(marked, QStringLiteral("ILCE-1M2")), QStringLiteral("0123456789ab"));
}
