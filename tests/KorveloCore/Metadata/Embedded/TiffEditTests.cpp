/*
 * Checks edits of a TIFF structure held in memory: setting a value, storing an XMP packet, and the
 * comparison that has to show nothing else changed. A test parses the old bytes, asks for edits,
 * applies them to those bytes, then parses the result anew and compares the two, naming the tags
 * that may differ. Edits come as an optional, empty for damaged input. Small structures are built
 * with IFD0 at offset 8; tests that need image data write a fixture into a temporary directory.
 */
#include "KorveloCore/Metadata/Embedded/TiffEdit.h"
#include "KorveloCore/Metadata/XMP.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TiffIfd.h"

#include "tests/support/OutsideChecks.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A little-endian structure: IFD0 with Make ("Canon", at an offset) and Orientation 1,
// then IFD1 with one entry.
QByteArray twoDirectories()
{
    TiffIfd ifd0, ifd1;
    ifd0.setAscii(271, QStringLiteral("Canon"));
    ifd0.setShort(274, 1);
    ifd1.setShort(259, 6);
    // IFD1 starts where IFD0's bytes end, and IFD0 has to be given that offset as its link. The 0
    // handed to IFD1 ends the chain.
    const quint32 first = 8, second = first + ifd0.length();
    return TiffIfd::header() + ifd0.bytes(first, second) + ifd1.bytes(second, 0);
}

TiffStructure structure(const QByteArray &bytes)
{
    // Taken unchecked, so the bytes must open with a header that TiffStructure::at accepts.
    return *TiffStructure::at(bytes, 0, bytes.size());
}

// The tags stay in stored order, so comparing the list also checks the ascending order TIFF asks
// for.
QList<quint16> tagsOf(const TiffStructure &tiff)
{
    QList<quint16> tags;
    const auto ifd0 = tiff.ifd(tiff.firstIfdOffset());
    for (const auto &entry : ifd0->entries)
        tags.append(entry.tag);
    return tags;
}

} // namespace

TEST(TiffEdit, ChangesAnExistingValueInPlace)
{
    const QByteArray old = twoDirectories();
    // The old entry is already a single Short, so the new number fits in its bytes: the size stays
    // and IFD0 is still found at offset 8.
    const auto edits = TiffEdit::setValue(structure(old), 274, TiffStructure::Short, structure(old).encode16(6));
    ASSERT_TRUE(edits);
    const QByteArray now = edits->applied(old);
    ASSERT_EQ(now.size(), old.size());
    const auto tiff = structure(now);
    EXPECT_EQ(tiff.numbers(*tiff.ifd(8)->find(274)), QList<quint64>{6});
    // The last argument names the tags that may differ. With none named, the same change has to be
    // reported.
    EXPECT_TRUE(TiffEdit::sameContent(structure(old), tiff, {274}));
    EXPECT_FALSE(TiffEdit::sameContent(structure(old), tiff, {}));
}

TEST(TiffEdit, AddsAnEntryInANewFirstDirectory)
{
    const QByteArray old = twoDirectories() + 'x'; // odd length: the new data starts aligned
    const QByteArray packet = XMP::emptyPacket().toUtf8();
    const auto edits = TiffEdit::setValue(structure(old), TiffEdit::xmpTag, TiffStructure::Byte, packet);
    ASSERT_TRUE(edits);
    const QByteArray now = edits->applied(old);
    const auto tiff = structure(now);

    // Bytes 4 to 7 are left out of both comparisons: they hold the offset of the first directory,
    // which now leads to the new one.
    EXPECT_EQ(now.left(4), old.left(4));
    EXPECT_EQ(now.mid(8, old.size() - 8), old.mid(8)) << "nothing moved; the old directory stays";
    EXPECT_EQ(tiff.firstIfdOffset() % 2, 0u);
    EXPECT_GE(tiff.firstIfdOffset(), quint32(old.size()));
    EXPECT_EQ(tagsOf(tiff), (QList<quint16>{271, 274, 700}));
    EXPECT_EQ(TiffEdit::xmp(tiff), QByteArrayView(packet));
    EXPECT_EQ(tiff.chain().size(), 2) << "the link to IFD1 was kept";
    EXPECT_TRUE(TiffEdit::sameContent(structure(old), tiff, {700}));
}

TEST(TiffEdit, StoresXmpInPlaceWhenItFitsElseAppendsItWithRoom)
{
    QTemporaryDir dir;
    Fixtures::TiffFields fields;
    // With 3000 letters of description the stored packet is long enough for the short packet
    // below, but not for the one with 9000.
    fields.xmp = Fixtures::xmpPacket({.rating = 2, .description = QString(3000, QLatin1Char('d'))});
    const QString path = Fixtures::writeTiff(dir.path(), QStringLiteral("a.tif"), fields);
    const QByteArray old = TestFiles::contents(path);
    // Taken before the edit as a baseline: the edited file may repeat these warnings but add none.
    const QStringList warnings = OutsideChecks::warnings(path);

    const QByteArray smaller = Fixtures::xmpPacket({.rating = 5});
    const auto inPlace = TiffEdit::withXmp(structure(old), smaller);
    ASSERT_TRUE(inPlace);
    const QByteArray same = inPlace->edits.applied(old);
    EXPECT_EQ(same.size(), old.size());
    // Compared with readBack rather than the packet handed in, as the stored value can be longer
    // than that packet.
    EXPECT_EQ(TiffEdit::xmp(structure(same)), QByteArrayView(inPlace->readBack));
    EXPECT_TRUE(TiffEdit::sameContent(structure(old), structure(same), {700}));

    const QByteArray larger = Fixtures::xmpPacket({.rating = 4, .description = QString(9000, QLatin1Char('e'))});
    const auto appended = TiffEdit::withXmp(structure(old), larger);
    ASSERT_TRUE(appended);
    // A packet that has to move gets 2048 spare bytes, and readBack includes them.
    EXPECT_EQ(appended->readBack.size(), larger.size() + 2048);
    const QByteArray grown = appended->edits.applied(old);
    EXPECT_TRUE(TiffEdit::sameContent(structure(old), structure(grown), {700}));

    TestFiles::put(path, grown);
    EXPECT_EQ(OutsideChecks::exiftool(path, QStringLiteral("XMP-dc:Description")), QString(9000, QLatin1Char('e')));
    EXPECT_EQ(OutsideChecks::exiftool(path, QStringLiteral("XMP-xmp:Rating")), QStringLiteral("4"));
    for (const QString &warning : OutsideChecks::warnings(path))
        EXPECT_TRUE(warnings.contains(warning)) << qPrintable(warning);
    TestFiles::put(path, old);
    const QImage before = OutsideChecks::pixels(path);
    TestFiles::put(path, grown);
    EXPECT_EQ(OutsideChecks::pixels(path), before);
}

TEST(TiffEdit, PacketWhoseBytesAnotherValueSharesIsNotOverwrittenInPlace)
{
    const QByteArray packet = Fixtures::xmpPacket({.rating = 2});
    TiffIfd ifd0;
    // Thirteen characters and the closing NUL give the count of 14 that the redirected entry
    // keeps.
    ifd0.setAscii(270, QStringLiteral("a description"));
    ifd0.setUndefined(TiffEdit::xmpTag, packet);
    QByteArray old = TiffIfd::header() + ifd0.bytes(8, 0);
    // ImageDescription, the first entry, made to read 14 bytes from inside the packet.
    const qint64 packetAt = old.indexOf(packet);
    const auto into = quint32(packetAt + 20);
    const char offset[4] = {char(into), char(into >> 8), char(into >> 16), char(into >> 24)};
    // The header takes 8 bytes, the entry count 2, and the entry's tag, type and count 2 + 2 + 4,
    // so byte 18 starts its value offset. Tag 270 sorts before 700, which makes this entry the
    // first.
    old.replace(8 + 2 + 8, 4, QByteArray(offset, 4));
    const auto shared = structure(old).value(*structure(old).ifd(8)->find(270));
    ASSERT_TRUE(shared);
    ASSERT_EQ(*shared, QByteArrayView(packet).sliced(20, 14));

    // One-digit ratings keep both packets equally long, so only the shared bytes give a reason to
    // move the packet.
    const QByteArray sameSize = Fixtures::xmpPacket({.rating = 5});
    ASSERT_EQ(sameSize.size(), packet.size()) << "the new packet would fit in place";
    const auto edit = TiffEdit::withXmp(structure(old), sameSize);
    ASSERT_TRUE(edit);
    const QByteArray edited = edit->edits.applied(old);
    EXPECT_EQ(edited.mid(packetAt, packet.size()), packet) << "bytes another value reads were overwritten";
    EXPECT_EQ(TiffEdit::xmp(structure(edited)), QByteArrayView(edit->readBack));
    EXPECT_TRUE(TiffEdit::sameContent(structure(old), structure(edited), {TiffEdit::xmpTag}));
}

TEST(TiffEdit, SameContentSeesTheImageData)
{
    QTemporaryDir dir;
    const QByteArray old = TestFiles::contents(Fixtures::writeTiff(dir.path(), QStringLiteral("a.tif")));
    const auto tiff = structure(old);
    const auto ifd0 = tiff.ifd(tiff.firstIfdOffset());
    const auto *strips = ifd0->find(273);
    ASSERT_TRUE(strips);
    QByteArray changed = old;
    // The flipped bit lies five bytes into the first strip. The directory stays identical, so a
    // comparison of entries alone would miss the change.
    const qint64 pixel = qint64(tiff.numbers(*strips)->first()) + 5;
    changed[pixel] = char(changed[pixel] ^ 0x10);
    EXPECT_TRUE(TiffEdit::sameContent(tiff, structure(old), {}));
    EXPECT_FALSE(TiffEdit::sameContent(tiff, structure(changed), {700, 274}));
}

// A pointer to the Exif directory that reads as no directory (text, in a damaged file;
// found by fuzzing) is kept as it stands by an XMP edit, which the check then passes:
// before, the check refused every edit of such a file. A change to it is still seen.
TEST(TiffEdit, APointerThatReadsAsNoDirectoryIsComparedAsAValue)
{
    // Both texts used below have seven letters, so the structures share one layout and differ only
    // in what tag 34665, the Exif pointer, holds.
    const auto withExifPointer = [](const QString &text) {
        TiffIfd ifd0;
        ifd0.setAscii(271, QStringLiteral("Canon"));
        ifd0.setAscii(34665, text);
        return TiffIfd::header() + ifd0.bytes(8, 0);
    };
    const QByteArray old = withExifPointer(QStringLiteral("damaged"));
    const auto tiff = structure(old);
    const auto edit = TiffEdit::withXmp(tiff, "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>");
    ASSERT_TRUE(edit);
    const QByteArray edited = edit->edits.applied(old);
    EXPECT_TRUE(TiffEdit::sameContent(tiff, structure(edited), {TiffEdit::xmpTag}));
    EXPECT_FALSE(TiffEdit::sameContent(tiff, structure(withExifPointer(QStringLiteral("changed"))), {}));
}

TEST(TiffEdit, DamagedStructuresAreNotEdited)
{
    const QByteArray good = twoDirectories();
    QByteArray farOffset = good;
    // The offset is little-endian, so changing its low byte turns 8 into 240.
    farOffset[4] = char(0xF0); // IFD0 beyond the end
    QByteArray hugeCount = good;
    // The two bytes together turn the entry count from 2 into 0x7FFF, or 32767.
    hugeCount[8] = char(0xFF); // more entries than the bytes hold
    hugeCount[9] = char(0x7F);
    const QByteArray cutShort = good.left(good.indexOf("Canon") + 2); // Make runs past the end
    QByteArray linkPastTheEnd = good;
    const qint64 link = 8 + 2 + 2 * 12; // IFD0's link to IFD1
    linkPastTheEnd.replace(link, 4, "\x00\x10\x00\x00");
    for (const QByteArray &bytes : {farOffset, hugeCount, cutShort, linkPastTheEnd}) {
        // The header is still good, so parsing succeeds. The damage lies further in, and it is the
        // edit calls that have to refuse it.
        const auto tiff = TiffStructure::at(bytes, 0, bytes.size());
        ASSERT_TRUE(tiff);
        EXPECT_FALSE(TiffEdit::setValue(*tiff, 700, TiffStructure::Byte, "<x/>"));
        EXPECT_FALSE(TiffEdit::withXmp(*tiff, "<x/>"));
    }
    EXPECT_FALSE(TiffStructure::at("MM\0+\0\0\0\x08", 0, 8)) << "BigTIFF and others";
}
