/*
 * Checks the mending of Photoshop resource blocks whose pad bytes are missing, first on a bare
 * payload with fix() and then on a whole JPEG with padded(). Both return the repaired bytes, or
 * nothing when there is no repair to make or the input can't be followed; callers can't tell these
 * two apart. The helpers build payloads and JPEGs byte by byte, so expected results are compared
 * in full.
 */
#include "KorveloCore/FileFormats/PhotoshopResources.h"
#include "tests/support/BigEndian.h"

#include <gtest/gtest.h>

namespace {

using BigEndian::be32;

// A resource block exactly as given: no pad byte is added after odd-sized data.
QByteArray block(quint16 id, const QByteArray &data)
{
    // The two zero bytes are an empty name with its padding. The size counts the data alone, never
    // a pad byte.
    return QByteArray("8BIM") + char(id >> 8) + char(id & 0xFF) + QByteArray(2, '\0') + be32(quint32(data.size())) + data;
}

// The length is passed because the closing zero byte belongs to the header; a plain C string
// conversion would stop before it.
const QByteArray header("Photoshop 3.0\0", 14);

QByteArray jpegWith(const QByteArray &app13Payload, bool app13AfterScan = false)
{
    auto segment = [](char marker, const QByteArray &payload) {
        // A JPEG segment's length includes its own two bytes but not the marker.
        const int length = payload.size() + 2;
        return QByteArray("\xFF") + marker + char(length >> 8) + char(length & 0xFF) + payload;
    };
    const QByteArray app13 = segment('\xED', app13Payload);
    QByteArray jpeg = QByteArray("\xFF\xD8", 2) + segment('\xE0', "JFIF\0\1\1\0\0\1\0\1\0\0");
    if (!app13AfterScan)
        jpeg += app13;
    jpeg += segment('\xDB', QByteArray(65, '\1')) + segment('\xDA', QByteArray(10, '\2')) + "scan";
    if (app13AfterScan)
        jpeg += app13;
    return jpeg + "\xFF\xD9";
}

} // namespace

TEST(PhotoshopResources, AddsMissingPadBytes)
{
    const QByteArray iptc = block(0x0404, "odd");
    const QByteArray next = block(0x040C, "even");
    // After 3 bytes of data the next block begins one byte early. The zero goes between them, and
    // the size field keeps its 3.
    EXPECT_EQ(PhotoshopResources::fix(header + iptc + next), header + iptc + '\0' + next);
    // The last block missing its pad byte at the very end.
    EXPECT_EQ(PhotoshopResources::fix(header + next + iptc), header + next + iptc + '\0');
}

TEST(PhotoshopResources, LeavesSoundPayloadsAlone)
{
    EXPECT_FALSE(PhotoshopResources::fix(header + block(0x0404, "odd") + '\0' + block(0x040C, "even")));
    EXPECT_FALSE(PhotoshopResources::fix(header + block(0x0404, "even")));
    // Something other than zeros after the blocks, and nothing else to mend.
    EXPECT_FALSE(PhotoshopResources::fix(header + block(0x0404, "even") + "junk"));
}

TEST(PhotoshopResources, DropsTrailingZeros)
{
    const QByteArray sound = header + block(0x0404, "odd") + '\0';
    // Of the ten zeros after "odd" the first is the block's pad byte and must stay; the other nine
    // go.
    EXPECT_EQ(PhotoshopResources::fix(sound + QByteArray(9, '\0')), sound);
}

TEST(PhotoshopResources, DamagedPayloadsGiveNothing)
{
    EXPECT_FALSE(PhotoshopResources::fix(header));
    EXPECT_FALSE(PhotoshopResources::fix("Photoshop 2.5" + QByteArray(20, '\0')));
    EXPECT_FALSE(PhotoshopResources::fix(header + block(0x0404, "odd").chopped(2)));      // data cut short
    // The name length reads 255 with only 6 bytes left.
    EXPECT_FALSE(PhotoshopResources::fix(header + QByteArray("8BIM\4\4\xff") + QByteArray(6, '\0'))); // name past the end
}

TEST(PhotoshopResources, RepairsTheFirstApp13OfAJpeg)
{
    const QByteArray broken = header + block(0x0404, "odd") + block(0x040C, "even");
    const auto repaired = PhotoshopResources::padded(jpegWith(broken));
    ASSERT_TRUE(repaired);
    // jpegWith works out the segment length afresh, so equality also shows that padded() rewrites
    // it: 14 + 15 + 16 bytes of payload give 47, and 48 once the pad byte is in.
    EXPECT_EQ(*repaired, jpegWith(header + block(0x0404, "odd") + '\0' + block(0x040C, "even")));

    EXPECT_FALSE(PhotoshopResources::padded(jpegWith(header + block(0x0404, "even"))));
    EXPECT_FALSE(PhotoshopResources::padded(jpegWith(broken, true))); // after the first scan
    EXPECT_FALSE(PhotoshopResources::padded(QByteArray("\xFF\xD8\xFF\xE1\xFF\xFF", 6)));   // length past the end
    EXPECT_FALSE(PhotoshopResources::padded(QByteArray("\xFF\xD8\x00\xE1\x00\x02", 6)));   // not a marker
    EXPECT_FALSE(PhotoshopResources::padded(QByteArray("\xFF\xD8\xFF", 3)));
    // Stand-alone markers are stepped over.
    const QByteArray withRestart = QByteArray("\xFF\xD8\xFF\xD0", 4) + jpegWith(broken).sliced(2);
    // A restart marker carries no length. Reading one after it would take the following FF E0 for
    // 65504 and run off the end.
    EXPECT_TRUE(PhotoshopResources::padded(withRestart));
}
