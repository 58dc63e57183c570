/*
 * Checks how XMP packets and the merged picture are read from Photoshop documents. Most inputs are
 * built in memory: a Document is filled in field by field, psd() turns it into bytes, and the
 * result goes to the PSD functions either directly or through a file in a temporary directory. One
 * real sample backs up the built ones. Damaged input has to end in an empty optional or a null
 * image, so each table of bad documents spoils one thing and expects nothing back.
 */
#include "KorveloCore/FileFormats/PSD.h"

#include "tests/support/ImageFiles.h"
#include "tests/support/PsdDocuments.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <functional>

namespace {

// WriteOnly truncates, so a later call with the same name replaces the earlier file. The file is
// flushed and closed as the function returns, which lets the caller read the path at once.
QString write(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

// The begin attribute holds a UTF-8 byte order mark. As it stands inside the text and not at its
// start, QString::fromUtf8 keeps it, and the packet can be compared whole.
const QByteArray packet = "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?><x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>"
                          "<?xpacket end=\"w\"?>";

} // namespace

// The suffix is compared without regard to case and must match in full; a file merely called "psd"
// has no suffix.
TEST(PSD, RecognisedByExtension)
{
    EXPECT_TRUE(PSD::isPSD("/a/b.psd"));
    EXPECT_TRUE(PSD::isPSD("/a/c.PSB"));
    EXPECT_FALSE(PSD::isPSD("/a/d.psdx"));
    EXPECT_FALSE(PSD::isPSD("/a/psd"));
}

TEST(PSD, ReadsTheXmpPacketOfARealDocument)
{
    const auto text = PSD::xmp(ImageFiles::sample("Photoshop.psd"));
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->startsWith("<?xpacket begin="));
    EXPECT_TRUE(text->trimmed().endsWith("?>"));
    EXPECT_TRUE(text->contains("<?xpacket end="));
    // Counted in UTF-8 bytes as in the file; the QString's own length would count UTF-16 units.
    EXPECT_EQ(text->toUtf8().size(), 6862);
}

TEST(PSD, FindsTheLastXmpBlockAmongOthers)
{
    using namespace PsdDocuments;
    QTemporaryDir dir;
    Document d;
    // Moves the resource section away from its usual offset, so the reader has to honour this
    // length to find it.
    d.colourModeData = QByteArray(768, '\x11');
    // The blocks before the wanted one each test a step of the walk: data of odd length with its
    // pad byte, a block with a name, and a signature other than 8BIM. The first 0x0424 block must
    // lose to the last.
    d.resources = resource(0x0404, "odd") + resource(0x0424, "old", "8BIM", "named")
        + resource(0x03ED, QByteArray(16, '\0'), "MeSa") + resource(0x0424, packet);
    d.imageData = rawPlanes(d, {1, 2, 3});
    const QString path = write(dir, "a.psd", psd(d));
    EXPECT_EQ(PSD::xmp(path), QString::fromUtf8(packet));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto found = PSD::resources(file);
    ASSERT_TRUE(found);
    // 26 bytes of file header and the 4-byte colour mode length make 30; the 768 bytes of colour
    // data follow, and then the resource section's length.
    EXPECT_EQ(found->lengthOffset, 30 + 768);
    EXPECT_EQ(found->length, d.resources.size());
    ASSERT_TRUE(found->xmp);
    EXPECT_EQ(found->xmp->dataSize, packet.size());
    // The packet's block is the last, so it ends where the section does: 4 bytes of length field
    // plus the resources themselves.
    EXPECT_EQ(found->xmp->end, found->lengthOffset + 4 + d.resources.size());
    EXPECT_EQ(psd(d).mid(found->xmp->dataOffset, found->xmp->dataSize), packet);
    // An unnamed block has 12 bytes before its data: signature 4, id 2, empty padded name 2, size
    // 4.
    EXPECT_EQ(found->xmp->start, found->xmp->dataOffset - 12);
}

TEST(PSD, DocumentsWithoutAUsablePacket)
{
    using namespace PsdDocuments;
    QTemporaryDir dir;
    // In the rows cut or joined by hand, first(30) keeps everything up to the resource section's
    // length, which be32 then supplies. The invalid UTF-8 is 0xC3, which opens a two-byte
    // sequence, followed by 0x28, which can't continue one. Cutting at 60 leaves 14 bytes of the
    // packet, whose data starts at 46.
    const struct
    {
        const char *name;
        QByteArray bytes;
    } rows[] = {
        {"no XMP", psd(with([](Document &d) { d.resources = resource(0x0404, "abcd"); }))},
        {"not UTF-8", psd(with([](Document &d) { d.resources = resource(0x0424, "<x>\xC3\x28</x>"); }))},
        {"stopped by an unknown signature", psd(with([](Document &d) { d.resources = resource(0x0404, "ab") + resource(0x0424, packet, "XXXX"); }))},
        {"block beyond the section", psd(with([](Document &d) { d.resources = resource(0x0424, packet).chopped(4); }))},
        {"version 3", psd(with([](Document &d) { d.version = 3; d.resources = resource(0x0424, packet); }))},
        {"other signature", QByteArray("8BPX") + psd(with([](Document &d) { d.resources = resource(0x0424, packet); })).sliced(4)},
        {"section of 512 MiB", psd({}).first(30) + be32(1u << 29) + resource(0x0424, packet)},
        {"section longer than the file", psd({}).first(30) + be32(0x0fffffff) + resource(0x0424, packet)},
        {"cut short", psd(with([](Document &d) { d.resources = resource(0x0424, packet); })).first(60)},
        {"empty", {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(PSD::xmp(write(dir, "b.psd", row.bytes)));
    }
    EXPECT_FALSE(PSD::xmp(dir.filePath("missing.psd")));
}

TEST(PSD, MergedPictureOfARealDocument)
{
    // A limit of 0 means no scaling: the picture keeps its own 8 by 8 pixels.
    const QImage picture = PSD::mergedPicture(ImageFiles::sample("Photoshop.psd"), 0);
    ASSERT_EQ(picture.size(), QSize(8, 8));
    EXPECT_EQ(picture.pixel(3, 5), qRgb(255, 255, 255));
}

TEST(PSD, MergedPictureKinds)
{
    using namespace PsdDocuments;
    Document rgb16;
    rgb16.depth = 16;
    rgb16.imageData = rawPlanes(rgb16, {0x80, 0x40, 0x20});
    EXPECT_EQ(PSD::mergedPicture(psd(rgb16)).pixel(1, 1), qRgb(0x80, 0x40, 0x20));

    Document grey;
    // The second plane is alpha. It is all zero here, yet the expected pixel is opaque grey, so it
    // must not affect the result.
    grey.channels = 2;
    grey.mode = 1;
    grey.imageData = rawPlanes(grey, {0x90, 0x00});
    EXPECT_EQ(PSD::mergedPicture(psd(grey)).pixel(3, 1), qRgb(0x90, 0x90, 0x90));

    Document cmyk;
    cmyk.channels = 4;
    cmyk.mode = 4;
    // Photoshop stores CMYK inverted, 255 being no ink. Only the second plane, magenta, is at full
    // strength, which takes away green and leaves 255, 0, 255.
    cmyk.imageData = rawPlanes(cmyk, {255, 0, 255, 255});
    EXPECT_EQ(PSD::mergedPicture(psd(cmyk)).pixel(0, 0), qRgb(255, 0, 255));

    // Run-length rows: each row of 4 bytes is one run, "repeat 4 times".
    Document packed;
    packed.channels = 3;
    // Compression 1 is followed by a two-byte count for each row of each channel, here 3 channels
    // of 2 rows, and then by the packed rows.
    packed.imageData = be16(1) + QByteArray(6 * 2, '\0');
    // Sets the low byte of each big-endian count: every packed row takes 2 bytes, a control byte
    // and a value.
    for (int i = 0; i < 6; ++i)
        packed.imageData[2 + i * 2 + 1] = 2;
    // 0xFD is -3 as a signed byte, and a run repeats 1 - (-3) = 4 times. The planes come one after
    // the other, two rows each.
    for (int value : {10, 10, 20, 20, 30, 30})
        packed.imageData += QByteArray("\xFD") + char(value);
    EXPECT_EQ(PSD::mergedPicture(psd(packed)).pixel(2, 1), qRgb(10, 20, 30));
}

TEST(PSD, DamagedMergedDataGivesNothing)
{
    using namespace PsdDocuments;
    Document ok;
    ok.imageData = rawPlanes(ok, {1, 2, 3});
    // The zip row swaps only the two-byte compression word, and the last row only the four-byte
    // length just before the image data; all else stays as in `ok`.
    const struct
    {
        const char *name;
        QByteArray bytes;
    } rows[] = {
        {"rows cut short", psd(ok).chopped(3)},
        {"zip compression", psd(ok).chopped(ok.imageData.size()) + be16(2) + ok.imageData.sliced(2)},
        {"32-bit", psd(with([](Document &d) {
             d.depth = 32;
             d.imageData = rawPlanes(d, {1, 2, 3});
         }))},
        {"bitmap mode", psd(with([](Document &d) {
             d.channels = 1;
             d.mode = 0;
             d.imageData = rawPlanes(d, {1});
         }))},
        {"huge claim", psd(with([](Document &d) {
             // The row counts alone would take 3 * 30000 * 2 = 180,000 bytes, and 64 are there.
             // The claim has to be refused from the amount of data at hand.
             d.width = d.height = 30000;
             d.imageData = be16(1) + QByteArray(64, '\0');
         }))},
        {"runs past their row", psd(with([](Document &d) {
             d.imageData = be16(1) + QByteArray(12, '\0');
             // Each row is said to be a single byte long.
             for (int i = 0; i < 6; ++i)
                 d.imageData[2 + i * 2 + 1] = 1;
             // 0x7F announces 128 literal bytes, far more than its one-byte row holds.
             d.imageData += QByteArray(6, '\x7f');
         }))},
        {"layer length past the end", psd(ok).first(psd(ok).size() - ok.imageData.size() - 4) + be32(0x7fffffff)},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(PSD::mergedPicture(row.bytes).isNull());
    }
}

TEST(PSD, LargeDocumentsAreSampledForThumbnails)
{
    using namespace PsdDocuments;
    QTemporaryDir dir;
    Document big;
    big.width = 2000;
    big.height = 1000;
    big.imageData = rawPlanes(big, {200, 100, 50});
    // The longer side, 2000, comes down to 100, a factor of 20, which makes the height 50. As the
    // picture is one flat colour, the pixel must match exactly whichever source pixels are
    // sampled.
    const QImage picture = PSD::mergedPicture(write(dir, "big.psd", psd(big)), 100);
    EXPECT_EQ(picture.size(), QSize(100, 50));
    EXPECT_EQ(picture.pixel(50, 25), qRgb(200, 100, 50));
}
