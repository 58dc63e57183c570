/*
 * Checks how XMP packets are read from JPEG bytes and written back, including packets too large
 * for one segment, which are split into a standard packet and an extension. Fixtures produce the
 * bytes, helpers place hand-made segments in them, and the writer under test returns edits
 * together with the packet it expects to read back. A test applies those edits to the very bytes
 * they were computed from, then compares segments, packets and field values. The faithfulness
 * check is tested from both sides: it has to accept the writer's own result and reject damage done
 * on purpose.
 */
#include "KorveloCore/FileFormats/AfcpTrailer.h"
#include "KorveloCore/Metadata/Embedded/ExtendedXMP.h"
#include "KorveloCore/Metadata/IPTC.h"
#include "KorveloCore/FileFormats/JpegSegments.h"
#include "KorveloCore/Metadata/Embedded/JpegXMP.h"
#include "KorveloCore/FileFormats/IptcTrailers.h"
#include "KorveloCore/Metadata/XMP.h"
#include "tests/KorveloCore/Metadata/Embedded/XmpSignature.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TestFiles.h"

#include "tests/support/BigEndian.h"
#include "tests/support/ImageFiles.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The explicit length keeps the closing zero byte, which belongs to the signature: 34 characters
// and the zero make 35. Built from the literal alone, the array would end before it.
const QByteArray extensionSignature("http://ns.adobe.com/xmp/extension/\0", 35);

// The number is padded to five digits, so the keywords are distinct and equally long: 23
// characters of text and 5 digits give 28. With 4000 of them the keyword text alone is 112,000
// bytes, more than one JPEG segment can hold.
QStringList manyKeywords(int count)
{
    QStringList keywords;
    for (int i = 0; i < count; ++i)
        keywords.append(QStringLiteral("wedding keyword number %1").arg(i, 5, 10, QLatin1Char('0')));
    return keywords;
}

QString bigPacket()
{
    Fixtures::XmpFields fields;
    fields.rating = 4;
    fields.title = QStringLiteral("Ceremony");
    fields.keywords = manyKeywords(4000); // some 200 KB of XMP
    // A small property beside the huge keyword list, so that a test can see which of the two moves
    // to the extension.
    fields.properties = {{QStringLiteral("photoshop:Headline"), QStringLiteral("First dance")}};
    return QString::fromUtf8(Fixtures::xmpPacket(fields));
}

// The APP1 segments of a JPEG: XMP first (signature stripped), then extension chunks.
QList<JpegSegments::Segment> app1(const QByteArray &jpeg, const QByteArray &signature)
{
    // The segments hold positions into `jpeg`, in file order. Use them only with the same bytes:
    // after an edit or an insertion they have to be fetched again.
    QList<JpegSegments::Segment> found;
    for (const auto &s : JpegSegments::walk(jpeg).segments)
        if (s.marker == JpegSegments::APP1 && JpegSegments::hasSignature(jpeg, s, signature))
            found.append(s);
    return found;
}

using BigEndian::be32;

// The offset is what the segment will state, not one worked out from the bytes, so a test can
// describe chunks that overlap or leave a gap.
struct Chunk
{
    quint32 offset;
    QByteArray bytes;
};

// `jpeg` with `standard` as its packet, naming an extension by `guid`, and after it the
// extension segments of `chunks`, each stating `total` as the extension's length.
QByteArray withExtension(QByteArray jpeg, const QString &standard, const QByteArray &guid, quint32 total,
                         const QList<Chunk> &chunks)
{
    const XMP::Field note{QStringLiteral("xmpNote"), QStringLiteral("HasExtendedXMP"), QStringLiteral("http://ns.adobe.com/xmp/note/")};
    // The packet gets its HasExtendedXMP note before it is wrapped, since that note is what ties
    // it to extension segments carrying the same guid.
    QByteArray segments = JpegSegments::segment(JpegSegments::APP1, xmpSignature + XMP::set(note, QString::fromLatin1(guid), standard).toUtf8());
    // After the signature come the guid, the full length and the chunk's offset, both numbers
    // big-endian, and then the data. With a guid of 32 hex digits that is 35 + 32 + 4 + 4 = 75
    // bytes ahead of the chunk.
    for (const Chunk &chunk : chunks)
        segments += JpegSegments::segment(JpegSegments::APP1, extensionSignature + guid + be32(total) + be32(chunk.offset) + chunk.bytes);
    // The place is found in the bytes as they are before the insertion: right after the first
    // segment, so that one stays in front. `jpeg` is a copy, and the caller's bytes can serve
    // again for the next case.
    jpeg.insert(JpegSegments::walk(jpeg).segments.first().end(), segments);
    return jpeg;
}

class JpegXmp : public testing::Test
{
protected:
    // Writes the fixture to disk and hands back its bytes, since the functions under test work on
    // bytes and not on paths.
    QByteArray jpeg(const Fixtures::JpegFields &fields = {})
    {
        return TestFiles::contents(Fixtures::writeJpeg(m_dir.path(), QStringLiteral("a.jpg"), fields));
    }
    QTemporaryDir m_dir;
};

} // namespace

TEST(ExtendedXmp, SplitsALargePacketAndJoinsItAgain)
{
    const QString packet = bigPacket();
    const auto split = ExtendedXMP::split(packet);
    ASSERT_TRUE(split);
    // Measured in UTF-8 bytes, as the packet is stored, because a QString's own size counts UTF-16
    // units.
    EXPECT_LE(split->standard.toUtf8().size(), ExtendedXMP::standardRoom);
    // The guid is the MD5 of the extension's bytes in upper-case hex. It has to match in two
    // places, the split result and the note inside the standard packet, or a reader could not pair
    // them.
    EXPECT_EQ(split->guid, QCryptographicHash::hash(split->extension, QCryptographicHash::Md5).toHex().toUpper());
    EXPECT_EQ(ExtendedXMP::guid(split->standard), QString::fromLatin1(split->guid));
    EXPECT_TRUE(XMP::isWellFormed(split->standard));
    EXPECT_TRUE(XMP::isWellFormed(QString::fromUtf8(split->extension)));
    EXPECT_EQ(IPTC::read(split->standard).value("Headline"), "First dance") << "small properties stay in the standard packet";

    const auto joined = ExtendedXMP::merged(split->standard, QString::fromUtf8(split->extension));
    ASSERT_TRUE(joined);
    EXPECT_TRUE(XMP::isWellFormed(*joined));
    // Compared as items and as joined values: the items show that the keyword list kept its single
    // entries, the values that the other fields came through.
    EXPECT_EQ(IPTC::readItems(*joined), IPTC::readItems(packet));
    EXPECT_EQ(IPTC::read(*joined), IPTC::read(packet));
    EXPECT_FALSE(ExtendedXMP::guid(*joined)) << "the note goes: a new split names its own extension";
}

TEST(ExtendedXmp, RefusesWhatCannotBeSplit)
{
    // Attributes can't move to an extension.
    QString packet = XMP::emptyPacket();
    // 70,000 characters are more than a segment's two-byte length can state (65,535), so the
    // packet needs a split while its only large value is one that can't move.
    packet = XMP::set({QStringLiteral("dc"), QStringLiteral("source"), QStringLiteral("http://purl.org/dc/elements/1.1/")},
                      QString(70000, QLatin1Char('x')), packet);
    EXPECT_FALSE(ExtendedXMP::split(packet));
    // Malformed text has to be turned down as well, not cut somewhere and passed on.
    EXPECT_FALSE(ExtendedXMP::split(QStringLiteral("<x:xmpmeta><unclosed>")));
}

TEST(ExtendedXmp, JoinsTheExtensionOfARealFile)
{
    const auto packet = JpegXMP::packet(TestFiles::contents(ImageFiles::sample(QStringLiteral("ExtendedXMP.jpg"))));
    ASSERT_TRUE(packet);
    const QString text = QString::fromUtf8(*packet);
    EXPECT_TRUE(XMP::isWellFormed(text));
    EXPECT_TRUE(text.contains(QStringLiteral("<pdf:Title>PDF Title</pdf:Title>")));
    // A property moved out of the extension needs its namespace declared in the joined packet too,
    // or its prefix would be unbound.
    EXPECT_TRUE(text.contains(QStringLiteral("xmlns:pdf='http://ns.adobe.com/pdf/1.3/'")));
    // The note has done its work once the extension is joined. Left in, it would point to an
    // extension that the text already contains.
    EXPECT_FALSE(text.contains(QStringLiteral("HasExtendedXMP")));
}

TEST_F(JpegXmp, ReplacesThePacketInItsPlace)
{
    Fixtures::JpegFields fields;
    fields.xmp = Fixtures::xmpPacket({.rating = 2});
    const QByteArray old = jpeg(fields);
    const QString packet = QString::fromUtf8(Fixtures::xmpPacket({.rating = 5, .title = QStringLiteral("Vows")}));

    const auto edit = JpegXMP::withPacket(old, packet);
    ASSERT_TRUE(edit);
    // The edits hold positions in `old`, so they are applied to exactly those bytes.
    const QByteArray edited = edit->edits.applied(old);
    EXPECT_EQ(JpegXMP::packet(edited), packet.toUtf8());
    EXPECT_EQ(edit->readBack, packet.toUtf8());
    EXPECT_TRUE(JpegXMP::isFaithful(old, edited, edit->readBack));
    const auto before = JpegSegments::walk(old).segments, after = JpegSegments::walk(edited).segments;
    // Asserted before the segments are compared by index. An equal count also shows that the
    // packet was replaced and no second one added.
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(edited.mid(after[0].offset, after[0].size), old.mid(before[0].offset, before[0].size)) << "Exif untouched";
    EXPECT_EQ(app1(edited, xmpSignature).first().offset, after[1].offset) << "the packet stays second";
}

TEST_F(JpegXmp, AddsAPacketAfterTheLeadingSegments)
{
    const QByteArray old = jpeg(); // Exif, no XMP
    const auto edit = JpegXMP::withPacket(old, XMP::emptyPacket());
    ASSERT_TRUE(edit);
    const QByteArray edited = edit->edits.applied(old);
    const auto segments = JpegSegments::walk(edited).segments;
    // Stops the test here if a segment is missing, as the next lines index the first two.
    ASSERT_GE(segments.size(), 2);
    // Exif has to stay the leading segment, with the new packet directly behind it. The length of
    // 6 takes in the signature's two zero bytes.
    EXPECT_TRUE(JpegSegments::hasSignature(edited, segments[0], QByteArrayView("Exif\0\0", 6)));
    EXPECT_TRUE(JpegSegments::hasSignature(edited, segments[1], xmpSignature));
    EXPECT_TRUE(JpegXMP::isFaithful(old, edited, edit->readBack));
}

TEST_F(JpegXmp, WritesALargePacketWithAnExtension)
{
    Fixtures::JpegFields fields;
    fields.xmp = Fixtures::xmpPacket({.rating = 1});
    const QByteArray old = jpeg(fields);
    const QString packet = bigPacket();
    const auto edit = JpegXMP::withPacket(old, packet);
    ASSERT_TRUE(edit);
    const QByteArray edited = edit->edits.applied(old);
    EXPECT_EQ(app1(edited, xmpSignature).size(), 1);
    // A segment's payload ends at 65,533 bytes, as its two-byte length counts itself. Two segments
    // hold 131,066 at most, too little for an extension of some 200 KB.
    EXPECT_GE(app1(edited, extensionSignature).size(), 3);
    const auto back = JpegXMP::packet(edited);
    ASSERT_TRUE(back);
    // What is read back is the joined packet, not the standard one that the first segment holds.
    EXPECT_EQ(*back, edit->readBack);
    EXPECT_EQ(IPTC::readItems(QString::fromUtf8(*back)), IPTC::readItems(packet));
    EXPECT_TRUE(JpegXMP::isFaithful(old, edited, edit->readBack));

    // Written again small, the extension goes with the old packet.
    const auto smaller = JpegXMP::withPacket(edited, XMP::emptyPacket());
    // This second edit is computed from the file that already has an extension, so it has to
    // remove the extension segments along with replacing the packet.
    ASSERT_TRUE(smaller);
    const QByteArray small = smaller->edits.applied(edited);
    EXPECT_TRUE(app1(small, extensionSignature).isEmpty());
    EXPECT_EQ(JpegXMP::packet(small), XMP::emptyPacket().toUtf8());
}

TEST_F(JpegXmp, ExtensionIsJoinedOnlyWhenItsChunksCoverItExactlyOnce)
{
    const QByteArray extension = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
                                 "<rdf:Description rdf:about=\"\" xmlns:photoshop=\"http://ns.adobe.com/photoshop/1.0/\">"
                                 "<photoshop:Headline>From the extension</photoshop:Headline>"
                                 "</rdf:Description></rdf:RDF></x:xmpmeta>";
    // The guid is the true digest of the extension in all the cases, so a refusal can only come
    // from how the chunks cover it.
    const QByteArray guid = QCryptographicHash::hash(extension, QCryptographicHash::Md5).toHex().toUpper();
    const auto size = quint32(extension.size());
    const QString standard = QString::fromUtf8(Fixtures::xmpPacket({.rating = 2}));
    const struct
    {
        const char *name;
        // In each case the stated length equals the sum of the chunk lengths, so adding them up
        // finds nothing wrong. With the overlap, `size` + 1 bytes are stated and given, yet the
        // byte at `size` - 1 comes twice and the one at `size` not at all.
        quint32 total;
        QList<Chunk> chunks;
        bool joined;
    } cases[] = {
        {"one chunk", size, {{0, extension}}, true},
        {"two chunks", size, {{0, extension.first(40)}, {40, extension.sliced(40)}}, true},
        // Read in offset order without the check, each of these gives the whole extension
        // and some blanks, the stated length and a packet that parses.
        {"an offset given twice", size + 2, {{0, extension}, {size, " "}, {size, " "}}, false},
        {"chunks that overlap", size + 1, {{0, extension}, {size - 1, " "}}, false},
    };
    // This file has no XMP of its own, so the packet found later is the one put in by
    // `withExtension`.
    const QByteArray plain = jpeg();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray old = withExtension(plain, standard, guid, c.total, c.chunks);
        const auto packet = JpegXMP::packet(old);
        ASSERT_TRUE(packet);
        EXPECT_EQ(packet->contains("From the extension"), c.joined);

        // The packet as read is written back, as an edit of another field would.
        const auto edit = JpegXMP::withPacket(old, QString::fromUtf8(*packet));
        ASSERT_TRUE(edit);
        const QByteArray edited = edit->edits.applied(old);
        ASSERT_EQ(app1(edited, xmpSignature).size(), 1);
        const auto written = app1(edited, xmpSignature).first();
        // A joined extension is written anew with what it held, which the standard packet
        // names (it is joined again); chunks not joined stay as they are.
        EXPECT_FALSE(edited.mid(written.offset, written.size).contains("From the extension"));
        // A joined extension is small enough for one segment, so the case of two chunks goes from
        // two segments to one. The refused cases keep their three and two.
        EXPECT_EQ(app1(edited, extensionSignature).size(), c.joined ? 1 : c.chunks.size()) << "chunks not joined stay as they are";
        EXPECT_EQ(JpegXMP::packet(edited)->contains("From the extension"), c.joined);
        EXPECT_TRUE(JpegXMP::isFaithful(old, edited, edit->readBack));
    }
}

TEST_F(JpegXmp, KeepsOnePacketAndRepairsThePhotoshopBlock)
{
    // Two XMP segments, and an IPTC block whose odd size lacks its pad byte.
    const QByteArray iptc = QByteArray("Photoshop 3.0\0", 14) + "8BIM" + QByteArray("\x04\x04\x00\x00\x00\x00\x00\x03", 8) + "abc"
        + "8BIM" + QByteArray("\x04\x25\x00\x00\x00\x00\x00\x02", 8) + "de";
    const QByteArray packet = Fixtures::xmpPacket({.rating = 3});
    QByteArray old = jpeg();
    const qint64 at = JpegSegments::walk(old).segments.first().end();
    // The order is packet, Photoshop block, second packet, so the surplus packet is not next to
    // the one that is kept.
    old.insert(at, JpegSegments::segment(JpegSegments::APP1, xmpSignature + packet) + JpegSegments::segment(JpegSegments::APP13, iptc)
                       + JpegSegments::segment(JpegSegments::APP1, xmpSignature + Fixtures::xmpPacket({.rating = 1})));
    const auto edit = JpegXMP::withPacket(old, XMP::emptyPacket());
    ASSERT_TRUE(edit);
    const QByteArray edited = edit->edits.applied(old);
    EXPECT_EQ(app1(edited, xmpSignature).size(), 1);
    // The repair shows in the size alone: with the pad byte added, the payload grows from 43 to 44
    // bytes.
    bool repaired = false;
    for (const auto &s : JpegSegments::walk(edited).segments)
        repaired = repaired || (s.marker == JpegSegments::APP13 && s.payloadSize() == iptc.size() + 1);
    EXPECT_TRUE(repaired);
    // The check has to accept both differences from the old file, the dropped second packet and
    // the added pad byte.
    EXPECT_TRUE(JpegXMP::isFaithful(old, edited, edit->readBack));
}

TEST_F(JpegXmp, FaithfulnessCatchesEveryOtherChange)
{
    Fixtures::JpegFields fields;
    fields.xmp = Fixtures::xmpPacket({.rating = 2});
    const QByteArray old = jpeg(fields);
    const auto edit = JpegXMP::withPacket(old, XMP::emptyPacket());
    ASSERT_TRUE(edit);
    const QByteArray good = edit->edits.applied(old);
    const auto exif = JpegSegments::walk(good).segments.first();

    QByteArray scanChanged = good;
    // Flipping one bit with XOR changes the byte whatever its value was; storing a fixed value
    // might not. Ten bytes from the end is still ahead of the end marker.
    scanChanged[scanChanged.size() - 10] = char(scanChanged[scanChanged.size() - 10] ^ 0x40);
    QByteArray exifChanged = good;
    // Byte 20 of the payload lies behind the six-byte signature and the eight-byte TIFF header, so
    // the change is in the Exif data and the segment is still recognised.
    exifChanged[exif.payloadOffset() + 20] = char(exifChanged[exif.payloadOffset() + 20] ^ 0x01);
    QByteArray cut = good.chopped(100);
    QByteArray exifDropped = good;
    exifDropped.remove(exif.offset, exif.size);

    EXPECT_TRUE(JpegXMP::isFaithful(old, good, edit->readBack));
    EXPECT_FALSE(JpegXMP::isFaithful(old, scanChanged, edit->readBack));
    EXPECT_FALSE(JpegXMP::isFaithful(old, exifChanged, edit->readBack));
    EXPECT_FALSE(JpegXMP::isFaithful(old, cut, edit->readBack));
    EXPECT_FALSE(JpegXMP::isFaithful(old, exifDropped, edit->readBack));
    // Here the file is right and the expected packet is wrong: the check also compares the packet
    // in the file with the one it is given.
    EXPECT_FALSE(JpegXMP::isFaithful(old, good, Fixtures::xmpPacket({.rating = 2})));
}

// A file that ends in a trailer of absolute offsets: the edit alone leaves the trailer as it
// was, the file's writer moves its offsets after, and the check takes both for what they
// are while still catching a change of the image data in front of it.
TEST(JpegXmpTrailer, AnEditPassesTheCheckWithItsTrailerMovedOrNot)
{
    const QByteArray old = TestFiles::contents(ImageFiles::sample(QStringLiteral("AFCP.jpg")));
    ASSERT_TRUE(AfcpTrailer::find(old));
    const auto edit = JpegXMP::withPacket(old, QString::fromUtf8(Fixtures::xmpPacket({.rating = 3})));
    ASSERT_TRUE(edit);
    // A copy, because `follow` adds the moved offsets to the edits it is given, and the edit alone
    // is needed as well.
    ByteEdits followed = edit->edits;
    ASSERT_TRUE(AfcpTrailer::follow(old, followed));
    const QByteArray alone = edit->edits.applied(old);
    QByteArray scanChanged = followed.applied(old);
    // The trailer is looked up again in the edited bytes, as the edit may have moved it. Ten bytes
    // before its start is the end of the image data.
    const qint64 inTheScan = AfcpTrailer::find(scanChanged)->start - 10;
    scanChanged[inTheScan] = char(scanChanged[inTheScan] ^ 0x40);
    const struct
    {
        const char *name;
        QByteArray edited;
        bool faithful;
    } cases[] = {
        {"trailer as it was", alone, true},
        {"trailer moved", followed.applied(old), true},
        {"image data changed", scanChanged, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(JpegXMP::isFaithful(old, c.edited, edit->readBack), c.faithful);
    }
}

// A file whose last bytes read as a chain of FotoStation records leading back into its
// header (found by fuzzing): no trailer a program appended, so no edit is made, where one
// was made before and then refused by the check.
TEST(JpegXmpTrailer, RecordsReachingIntoTheHeaderMakeNoEdit)
{
    const QByteArray file =
        TestFiles::contents(QStringLiteral(KORVELO_SOURCE_DIR "/tests/fuzz/seeds/jpeg_xmp/trailer-reaching-into-the-header.jpg"));
    ASSERT_FALSE(file.isEmpty());
    // What is left before the supposed trailer is shorter than the header, so the chain claims
    // bytes that belong to the header's segments.
    ASSERT_LT(IptcTrailers::before(file).size(), JpegSegments::walk(file).end);
    EXPECT_FALSE(JpegXMP::withPacket(file, QString::fromUtf8(Fixtures::xmpPacket({.rating = 3}))));
}

TEST_F(JpegXmp, RefusesSegmentsThatLieAboutTheirLength)
{
    Fixtures::JpegFields fields;
    fields.xmp = Fixtures::xmpPacket({.rating = 2});
    const QByteArray good = jpeg(fields);
    const auto segments = JpegSegments::walk(good).segments;
    // Overwrites the two big-endian length bytes behind the segment's two marker bytes and leaves
    // the data alone. The length in a JPEG counts its own two bytes but not the marker.
    const auto withLength = [&](int index, quint16 length) {
        QByteArray bytes = good;
        bytes[segments[index].offset + 2] = char(length >> 8);
        bytes[segments[index].offset + 3] = char(length & 0xFF);
        return bytes;
    };
    // Length 1 is below the minimum of 2, and 0xFFFF runs past a file cut 400 bytes after the
    // segment's start. `size` - 2 is the true length, so 3 more ends three bytes inside the next
    // segment. The last case ends after the second segment, with no image data at all.
    const struct
    {
        const char *name;
        QByteArray jpeg;
    } cases[] = {
        {"length 1", withLength(0, 1)},
        {"length past the end", withLength(1, 0xFFFF).left(segments[1].offset + 400)},
        {"length lands in the middle of data", withLength(0, quint16(segments[0].size - 2 + 3))},
        {"cut before the scan", good.left(segments[1].end())},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(JpegXMP::withPacket(c.jpeg, XMP::emptyPacket()));
    }
}

TEST(ExtendedXmp, ASecondPacketAddsWhatTheFirstLacks)
{
    const QString first = QString::fromUtf8(Fixtures::xmpPacket({.rating = 3, .title = QStringLiteral("Ceremony")}));
    const QString second = QString::fromUtf8(Fixtures::xmpPacket(
        {.rating = 1, .properties = {{QStringLiteral("photoshop:Headline"), QStringLiteral("First dance")}}}));
    // Fields are merged one by one: the title exists only in the first packet, the headline only
    // in the second, and both have a rating.
    const auto joined = ExtendedXMP::withSecond(first, second);
    ASSERT_TRUE(joined);
    EXPECT_TRUE(XMP::isWellFormed(*joined));
    EXPECT_EQ(IPTC::read(*joined).value("Headline"), "First dance");
    EXPECT_EQ(IPTC::read(*joined).value("Title/Object Name"), "Ceremony");
    EXPECT_EQ(XMP::read(*joined, ColorClasses::pm6Qel()).rating, 3) << "the first packet's value wins";
    // Counted in the text, because a reader that takes the first of two ratings would hide a
    // duplicate.
    EXPECT_EQ(joined->count(QStringLiteral("<xmp:Rating>")), 1);

    EXPECT_EQ(ExtendedXMP::withSecond(first, first), first) << "a copy adds nothing";
    EXPECT_FALSE(ExtendedXMP::withSecond(first, QStringLiteral("<x:xmpmeta><unclosed>")));
}
