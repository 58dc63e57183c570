/*
 * Tests the editing of metadata items inside HEIF files: reading an item, replacing or adding it,
 * turning the picture, and refusing files whose structure doesn't hold up. An edit comes back as
 * an optional that is empty on refusal; applied() combines it with the bytes it was computed from
 * to give the new file, which is read back through HeifItems. For the fixture files,
 * expectOthersAgree also hands the result to outside decoders and metadata readers, so the editor
 * isn't judged by its own reader alone.
 */
#include "KorveloCore/Metadata/Embedded/HeifItems.h"
#include "KorveloCore/FileFormats/IsoBoxes.h"
#include "KorveloCore/Metadata/XMP.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TestFiles.h"

#include "tests/support/BigEndian.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/OutsideChecks.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using ItemKind = HeifItems::Kind;

// An Exif block as cameras write it into HEIF: "Exif\0\0", then the TIFF structure.
QByteArray exifBlock()
{
    // The TIFF part is big-endian ("MM") with one directory at offset 8. Its single entry is tag
    // 0x0112 (Orientation), type 3 (SHORT), count 1, value 1. The four zero bytes appended are the
    // offset of the next directory, zero meaning that there is none.
    return QByteArrayLiteral("Exif\x00\x00") + QByteArrayLiteral("MM\x00\x2A\x00\x00\x00\x08\x00\x01\x01\x12\x00\x03\x00\x00\x00\x01\x00\x01\x00\x00")
        + QByteArray(4, '\0');
}

using BigEndian::be32;

class HeifEdit : public testing::Test
{
protected:
    QString heic(const Fixtures::HeifFields &fields, const QString &name = QStringLiteral("a.heic"))
    {
        return Fixtures::writeHeic(m_dir.path(), name, fields);
    }
    // Writes the edited bytes beside the original and has the outside tools judge them.
    void expectOthersAgree(const QString &original, const QByteArray &edited, const QString &tag, const QString &value)
    {
        const QString path = m_dir.filePath(QStringLiteral("edited.heic"));
        TestFiles::put(path, edited);
        // Two files that both fail to decode would compare equal as null images, so the check
        // after this one rules that out.
        EXPECT_EQ(OutsideChecks::pixels(path), OutsideChecks::pixels(original)) << "libheif decodes the same picture";
        EXPECT_FALSE(OutsideChecks::pixels(path).isNull());
        EXPECT_EQ(OutsideChecks::exiftool(path, tag), value);
        EXPECT_TRUE(OutsideChecks::exiv2Reads(path));
        // The original may draw warnings of its own; only those that the edit brought in count as
        // failures.
        const QStringList before = OutsideChecks::warnings(original);
        for (const QString &warning : OutsideChecks::warnings(path))
            EXPECT_TRUE(before.contains(warning)) << qPrintable(warning);
    }
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(HeifEdit, ReplacesTheXmpItemAndMovesWhatFollows)
{
    const QString path = heic({.exif = exifBlock(), .xmp = Fixtures::xmpPacket({.rating = 2})});
    const QByteArray old = TestFiles::contents(path);
    ASSERT_EQ(HeifItems::data(old, ItemKind::Xmp), Fixtures::xmpPacket({.rating = 2}));

    // Both packets are applied to the untouched file, not to each other's result. The first
    // carries 5,000 characters of description, so the data stored behind the item has to shift and
    // the recorded offsets with it.
    for (const QString &description : {QString(5000, QLatin1Char('L')), QString()}) {
        SCOPED_TRACE(description.size());
        const QByteArray packet = Fixtures::xmpPacket({.rating = 5, .description = description});
        const auto edits = HeifItems::withData(old, ItemKind::Xmp, packet);
        ASSERT_TRUE(edits);
        const QByteArray edited = edits->applied(old);
        EXPECT_EQ(HeifItems::data(edited, ItemKind::Xmp), packet);
        EXPECT_EQ(HeifItems::data(edited, ItemKind::Exif), HeifItems::data(old, ItemKind::Exif));
        EXPECT_TRUE(HeifItems::sameContent(old, edited, {ItemKind::Xmp}));
        // The XMP differs here, so exempting only the Exif item must make the comparison fail;
        // without this, a sameContent that accepts anything would pass the check above.
        EXPECT_FALSE(HeifItems::sameContent(old, edited, {ItemKind::Exif}));
        expectOthersAgree(path, edited, QStringLiteral("XMP-xmp:Rating"), QStringLiteral("5"));
    }
}

TEST_F(HeifEdit, ItemStartingRightWhereTheXmpEndsMovesWithIt)
{
    const QByteArray oldPacket = Fixtures::xmpPacket({.rating = 2});
    const QString path = heic({.exif = exifBlock(), .xmp = oldPacket, .xmpFirst = true});
    const QByteArray old = TestFiles::contents(path);
    const std::optional<QByteArray> exif = HeifItems::data(old, ItemKind::Exif);
    ASSERT_TRUE(exif);
    // The Exif item must begin at the very offset where the old packet ends: the boundary where
    // "after" and "at or after" give different answers.
    ASSERT_TRUE(old.contains(oldPacket + *exif)) << "the fixture leaves a gap after the XMP item";

    const QByteArray packet = Fixtures::xmpPacket({.rating = 5, .description = QString(5000, QLatin1Char('L'))});
    const auto edits = HeifItems::withData(old, ItemKind::Xmp, packet);
    ASSERT_TRUE(edits);
    const QByteArray edited = edits->applied(old);
    EXPECT_EQ(HeifItems::data(edited, ItemKind::Xmp), packet);
    EXPECT_EQ(HeifItems::data(edited, ItemKind::Exif), exif);
    EXPECT_TRUE(HeifItems::sameContent(old, edited, {ItemKind::Xmp}));
    expectOthersAgree(path, edited, QStringLiteral("IFD0:Orientation#"), QStringLiteral("1"));
}

TEST_F(HeifEdit, AddsMissingItemsDescribingThePrimaryImage)
{
    const QString path = heic({});
    const QByteArray old = TestFiles::contents(path);
    ASSERT_FALSE(HeifItems::data(old, ItemKind::Xmp));

    const QByteArray packet = Fixtures::xmpPacket({.title = QStringLiteral("Vows")});
    const auto withXmp = HeifItems::withData(old, ItemKind::Xmp, packet);
    ASSERT_TRUE(withXmp);
    const QByteArray once = withXmp->applied(old);
    EXPECT_EQ(HeifItems::data(once, ItemKind::Xmp), packet);
    EXPECT_TRUE(HeifItems::sameContent(old, once, {ItemKind::Xmp}));
    expectOthersAgree(path, once, QStringLiteral("XMP-dc:Title"), QStringLiteral("Vows"));

    // An Exif item starts with a four-byte big-endian offset to its TIFF header, counted from
    // behind that field: 6 steps over "Exif\0\0". The edit is computed from the file that already
    // has the XMP item, because edits fit only the bytes they were made for.
    const auto withExif = HeifItems::withData(once, ItemKind::Exif, be32(6) + exifBlock());
    ASSERT_TRUE(withExif);
    const QByteArray twice = withExif->applied(once);
    EXPECT_EQ(HeifItems::data(twice, ItemKind::Xmp), packet);
    EXPECT_TRUE(HeifItems::sameContent(old, twice, {ItemKind::Xmp, ItemKind::Exif}));
    expectOthersAgree(path, twice, QStringLiteral("IFD0:Orientation#"), QStringLiteral("1"));
}

TEST_F(HeifEdit, RefusesBoxesAndLocationsItCannotTrust)
{
    const QString path = heic({.xmp = Fixtures::xmpPacket({.rating = 2})});
    const QByteArray good = TestFiles::contents(path);
    const auto top = *IsoBoxes::children(good, 0, good.size());
    const IsoBoxes::Box meta = *IsoBoxes::find(top, "meta");
    const IsoBoxes::Box mdat = *IsoBoxes::find(top, "mdat");
    // Overwrites the 32-bit size that opens a box, in a copy of the file; the file's length and
    // its other bytes stay as they were.
    const auto withSize = [&](const IsoBoxes::Box &box, quint32 size) {
        QByteArray bytes = good;
        bytes.replace(box.offset, 4, be32(size));
        return bytes;
    };
    // A box claiming the whole file's size overruns it, since other bytes come before it. The
    // added moov is an empty box: its size of 8 covers only the header. Boxes inside meta are
    // looked up four bytes into its payload, behind the version and flags. A size of 0 means "to
    // the end of the file", which only a top-level box may say.
    const struct
    {
        const char *name;
        QByteArray file;
    } cases[] = {
        {"meta longer than the file", withSize(meta, quint32(good.size()))},
        {"meta shorter than its boxes", withSize(meta, quint32(meta.size - 20))},
        {"mdat past the end", withSize(mdat, quint32(mdat.size + 100))},
        {"cut short", good.chopped(10)},
        {"a movie box", good + be32(8) + "moov"},
        {"an item number used twice", QByteArray(good).replace(QByteArray("\x00\x02\x00\x00grid", 8), QByteArray("\x00\x01\x00\x00grid", 8))},
        {"a box inside meta that runs to its end", withSize(*IsoBoxes::find(*IsoBoxes::children(good, meta.payload() + 4, meta.end()), "iinf"), 0)},
        {"no file type", QByteArray(4, '\0') + "free" + good.mid(8)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(HeifItems::withData(c.file, ItemKind::Xmp, XMP::emptyPacket().toUtf8()));
    }
}

TEST_F(HeifEdit, RefusesATurnWhereAnItemNamesAPropertyThereIsNot)
{
    // The transforms a turn adds would take the place of the property it names.
    const QByteArray good = TestFiles::contents(heic({.thumbnail = QSize(32, 24), .orientation = 2}));
    // The intact file accepts the same turn, so the refusals below are due to the missing
    // property.
    ASSERT_TRUE(HeifItems::withOrientation(good, Orientation::fromExif(5)));
    const int items = Fixtures::associatedItems(good);
    ASSERT_GE(items, 2) << "the picture and its thumbnail";
    // Spoils one entry at a time, so a bad reference in the thumbnail's entry has to stop the turn
    // as surely as one in the picture's.
    for (int entry = 0; entry < items; ++entry) {
        SCOPED_TRACE(entry);
        EXPECT_FALSE(HeifItems::withOrientation(Fixtures::namingMissingProperty(good, entry), Orientation::fromExif(5)));
    }
}

TEST_F(HeifEdit, EditsARealCameraFile)
{
    const QString path = ImageFiles::copySample(QStringLiteral("QuickTime.heic"), m_dir.path());
    const QByteArray old = TestFiles::contents(path);
    const auto edits = HeifItems::withData(old, ItemKind::Xmp, Fixtures::xmpPacket({.rating = 3}));
    ASSERT_TRUE(edits);
    const QByteArray edited = edits->applied(old);
    EXPECT_TRUE(HeifItems::sameContent(old, edited, {ItemKind::Xmp}));
    const QString out = m_dir.filePath(QStringLiteral("edited.heic"));
    TestFiles::put(out, edited);
    EXPECT_EQ(OutsideChecks::exiftool(out, QStringLiteral("XMP-xmp:Rating")), QStringLiteral("3"));
    const QStringList before = OutsideChecks::warnings(path);
    for (const QString &warning : OutsideChecks::warnings(out))
        EXPECT_TRUE(before.contains(warning)) << qPrintable(warning);
}
