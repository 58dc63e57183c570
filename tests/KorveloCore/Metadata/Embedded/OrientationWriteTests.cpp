/*
 * Checks the writing of an orientation into picture files, from the bytes of a JPEG in memory up
 * to whole JPEG, TIFF, Photoshop and HEIF files. The in-memory tests apply the edits to built
 * JPEGs and compare bytes, so that nothing but the orientation may move. The file tests share a
 * pattern: build files, note the warnings outside readers already give, write, then ask those
 * readers again and accept no new warning. Further tests cover refusals, which must leave the
 * bytes alone, and the process-wide lock that a write has to wait for. The fixture gives its tests
 * a directory of their own and takes back the one setting they change.
 */
#include "KorveloCore/Metadata/IPTC.h"
#include "KorveloCore/FileFormats/JpegSegments.h"
#include "KorveloCore/Imaging/ImageSource.h"
#include "KorveloCore/Imaging/Orientation.h"
#include "KorveloCore/Metadata/Embedded/OrientationPatch.h"
#include "KorveloCore/Metadata/OwnWrites.h"
#include "KorveloCore/FileFormats/PSD.h"
#include "KorveloCore/Metadata/Embedded/TiffEdit.h"
#include "KorveloCore/Metadata/XMP.h"
#include "KorveloCore/Metadata/XmpNamespace.h"
#include "Platform/Settings/Defaults.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TestFiles.h"

#include "tests/support/ImageFiles.h"
#include "tests/support/OutsideChecks.h"
#include "tests/support/TiffIfd.h"
#include "tests/support/Wait.h"
#include "tests/support/WriteErrors.h"
#include "KorveloCore/Metadata/Embedded/OrientationFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtConcurrent>
#include <gtest/gtest.h>

#include <chrono>

namespace {

// An empty result stands for a refused patch, so a size or byte comparison in the caller fails
// instead of reading an absent value.
QByteArray patched(const QByteArray &jpeg, int exif)
{
    const auto edits = OrientationPatch::patchJPEGInPlace(jpeg, exif);
    return edits ? edits->applied(jpeg) : QByteArray();
}

// The positions where two byte arrays of one length differ.
QList<qsizetype> differences(const QByteArray &a, const QByteArray &b)
{
    QList<qsizetype> at;
    // Only the common length is compared. A longer tail goes unreported, so compare the sizes as
    // well where they matter.
    for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i])
            at.append(i);
    return at;
}

// With jfif the segments go behind the JFIF header and become number 1 of the walk. Without it the
// header is left out: the two bytes of the start of image stay, and the new segments follow at
// once.
QByteArray jpegWithSegments(const QByteArray &segments, bool jfif)
{
    const QByteArray plain = Fixtures::encodeJpeg({32, 16}, Qt::blue); // the encoder writes JFIF first
    const qint64 afterJfif = JpegSegments::walk(plain).segments.first().end();
    return jfif ? plain.left(afterJfif) + segments + plain.mid(afterJfif) : plain.left(2) + segments + plain.mid(afterJfif);
}

// A big-endian Exif segment whose IFD0 holds Make and, unless 0, an orientation.
QByteArray motorolaExif(int orientation)
{
    // The header is eight bytes long and its last four say that IFD0 starts at offset 8, directly
    // behind it. The explicit lengths here and below keep the zero bytes, at which a plain C
    // string would end.
    QByteArray ifd = QByteArray("MM\x00\x2A\x00\x00\x00\x08", 8);
    const int entries = orientation ? 2 : 1;
    // The entry count takes two bytes, high byte first.
    ifd += char(0) + QByteArray(1, char(entries));
    // Tag 0x010F is Make, type 2 is ASCII. Its four bytes, the closing zero included, fit into the
    // value field, so the directory needs no data outside itself.
    ifd += QByteArray("\x01\x0F\x00\x02\x00\x00\x00\x04Nik\x00", 12);
    // Tag 0x0112 with type 3, a SHORT, and count 1. The value fills the first two bytes of the
    // field, high byte first, and two zero bytes pad it to four.
    if (orientation)
        ifd += QByteArray("\x01\x12\x00\x03\x00\x00\x00\x01\x00", 9) + char(orientation) + QByteArray(2, '\0');
    // A link of zero ends the chain of directories.
    ifd += QByteArray(4, '\0');
    return JpegSegments::segment(JpegSegments::APP1, QByteArray("Exif\0\0", 6) + ifd);
}

QByteArray xmpSegment(const QByteArray &body)
{
    // The identifier has 28 characters, and its closing zero belongs to it, hence 29.
    return JpegSegments::segment(JpegSegments::APP1, QByteArray("http://ns.adobe.com/xap/1.0/\0", 29) + body);
}

// Whether two decodings show the same picture: coded chroma is shared between neighbouring
// pixels, so a picture turned before or after its colours are worked out differs a little
// along its edges.
bool samePicture(const QImage &a, const QImage &b)
{
    // The sizes are compared first because orientations 5 to 8 swap width and height. Two null
    // images have equal sizes, so null is ruled out separately.
    if (a.size() != b.size() || a.isNull())
        return false;
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    // Counts the pixels with a channel that is off by more than 48.
    qint64 far = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int column = 0; column < x.width(); ++column) {
            const QRgb p = x.pixel(column, row), q = y.pixel(column, row);
            far += std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))}) > 48;
        }
    // Fewer than one pixel in fifty may be far off. Of 32 by 16 pixels, 512 in all, ten pass (500
    // is below 512) and eleven do not.
    return far * 50 < qint64(x.width()) * x.height();
}

// Gives a test its own directory and the means to fill it and look for remains. The clean-up runs
// after a failed assertion too, so the setting for signed originals cannot leak into the next
// test.
class OrientationWrite : public testing::Test
{
protected:
    void TearDown() override { Defaults::standard().remove(QStringLiteral("captionSignedOriginals")); }
    QString put(const QString &name, const QByteArray &bytes)
    {
        TestFiles::put(m_dir.filePath(name), bytes);
        return m_dir.filePath(name);
    }
    // Names that begin with a dot count as hidden on Unix and are listed only because of
    // QDir::Hidden; without it the list could be empty although something was left.
    QStringList leftovers() const { return QDir(m_dir.path()).entryList(QDir::Hidden | QDir::Files).filter(QStringLiteral(".kv-")); }
    QTemporaryDir m_dir;
};

} // namespace

TEST(OrientationPatch, ChangesOnlyTheValueBytesOfAnExistingEntry)
{
    QTemporaryDir dir;
    Fixtures::JpegFields fields;
    fields.orientation = 1;
    const QByteArray old = TestFiles::contents(Fixtures::writeJpeg(dir.path(), QStringLiteral("a.jpg"), fields));
    const QByteArray now = patched(old, 6);
    ASSERT_EQ(now.size(), old.size());
    const auto changed = differences(old, now);
    ASSERT_EQ(changed.size(), 1) << "little-endian: the low byte";
    EXPECT_EQ(now[changed.first()], char(6));

    const QByteArray motorola = jpegWithSegments(motorolaExif(1), true);
    const QByteArray turned = patched(motorola, 8);
    // The value goes from 00 01 to 00 08, so one byte differs. Written low byte first it would be
    // 08 00, and two bytes would differ.
    const auto at = differences(motorola, turned);
    ASSERT_EQ(at.size(), 1);
    EXPECT_EQ(turned[at.first()], char(8));
    EXPECT_EQ(turned[at.first() - 1], char(0)) << "big-endian: the high byte first";
}

TEST(OrientationPatch, InsertsTheSmallestExifSegment)
{
    for (const bool jfif : {true, false}) {
        SCOPED_TRACE(jfif ? "after the JFIF segment" : "right after the start of image");
        const QByteArray old = jpegWithSegments({}, jfif);
        const QByteArray now = patched(old, 3);
        const QByteArray segment = JpegSegments::segment(JpegSegments::APP1, QByteArray("Exif\0\0", 6) + OrientationPatch::minimalTIFF(3));
        ASSERT_EQ(now.size(), old.size() + segment.size());
        // Where the new segment belongs: behind the JFIF header, which has to come first, or at 2,
        // behind the start-of-image marker. The three comparisons below then cover the whole file:
        // the part before, the segment, and the rest unchanged.
        const qint64 at = jfif ? JpegSegments::walk(old).segments.first().end() : 2;
        EXPECT_EQ(now.left(at), old.left(at));
        EXPECT_EQ(now.mid(at, segment.size()), segment);
        EXPECT_EQ(now.mid(at + segment.size()), old.mid(at));
    }
    // 8 bytes of header, 2 of count, 5 entries of 12, 4 of link and 2 rationals of 8 make 90.
    EXPECT_EQ(OrientationPatch::minimalTIFF(3).size(), 90) << "IFD0 of five entries and two resolutions";
}

TEST_F(OrientationWrite, GivesAJpegWithoutExifOneThatValidates)
{
    // The JFIF header's density, in its units (0: an aspect ratio only).
    const auto withDensity = [](quint8 units, quint16 density) {
        QByteArray jpeg = jpegWithSegments({}, true);
        // The units stand at byte 13: two bytes of start of image, two of marker, two of length,
        // five of identifier and two of version come before them.
        jpeg[13] = char(units);
        // The horizontal density is at 14 and the vertical one at 16, both high byte first: 300 is
        // stored as 01 2C.
        for (const int at : {14, 16}) {
            jpeg[at] = char(density >> 8);
            jpeg[at + 1] = char(density & 0xFF);
        }
        return jpeg;
    };
    // JFIF and Exif number their units differently: 1 and 2 for inch and centimetre in JFIF are 2
    // and 3 in Exif. The density itself is carried over unconverted, so 118 per centimetre stays
    // 118. A mere aspect ratio, or no JFIF header, gives 72 per inch.
    const struct
    {
        QString name;
        QByteArray jpeg;
        QString resolution, unit;
    } cases[] = {
        {QStringLiteral("DPI.JPG"), withDensity(1, 300), QStringLiteral("300"), QStringLiteral("2")},
        {QStringLiteral("DPCM.JPG"), withDensity(2, 118), QStringLiteral("118"), QStringLiteral("3")},
        {QStringLiteral("ASPECT.JPG"), withDensity(0, 1), QStringLiteral("72"), QStringLiteral("2")},
        {QStringLiteral("NOJFIF.JPG"), jpegWithSegments({}, false), QStringLiteral("72"), QStringLiteral("2")},
    };
    QStringList files;
    for (const auto &c : cases)
        files.append(put(c.name, c.jpeg));
    // Taken before the write, so that a warning the built file already causes is not blamed on the
    // writer.
    const QList<OutsideChecks::Report> before = OutsideChecks::exiftool(files, {});

    for (const QString &file : files)
        OrientationFiles::writeEmbedded(file, 6);

    // The # asks ExifTool for the stored number instead of its description; the values come back
    // under the name without it.
    const QList<OutsideChecks::Report> after = OutsideChecks::exiftool(
        files, {QStringLiteral("IFD0:Orientation#"), QStringLiteral("IFD0:XResolution#"), QStringLiteral("IFD0:YResolution#"), QStringLiteral("IFD0:ResolutionUnit#")});
    for (qsizetype i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(qPrintable(cases[i].name));
        EXPECT_EQ(after[i].values.value(QStringLiteral("IFD0:Orientation")), QStringLiteral("6"));
        EXPECT_EQ(after[i].values.value(QStringLiteral("IFD0:XResolution")), cases[i].resolution);
        EXPECT_EQ(after[i].values.value(QStringLiteral("IFD0:YResolution")), cases[i].resolution);
        EXPECT_EQ(after[i].values.value(QStringLiteral("IFD0:ResolutionUnit")), cases[i].unit);
        for (const QString &warning : after[i].warnings)
            EXPECT_TRUE(before[i].warnings.contains(warning)) << qPrintable(warning);
        EXPECT_TRUE(OutsideChecks::exiv2Reads(files[i]));
        EXPECT_EQ(OrientationFiles::ofFile(files[i]), 6);
    }
}

TEST(OrientationPatch, AddsAnEntryToAnExifWithoutOne)
{
    const QByteArray old = jpegWithSegments(motorolaExif(0), true);
    const QByteArray now = patched(old, 6);
    // Segment 0 is the JFIF header. The TIFF structure starts 10 bytes into the Exif segment,
    // after two bytes of marker, two of length and six of identifier.
    const auto exif = JpegSegments::walk(now).segments[1];
    const auto tiff = TiffStructure::at(now, exif.offset + 10, exif.end());
    ASSERT_TRUE(tiff);
    const auto ifd0 = tiff->ifd(tiff->firstIfdOffset());
    ASSERT_TRUE(ifd0);
    ASSERT_EQ(ifd0->entries.size(), 2);
    // TIFF wants its entries in ascending order of tag, so 274 has to follow 271 and not just be
    // present.
    EXPECT_EQ(ifd0->entries[0].tag, 271);
    EXPECT_EQ(ifd0->entries[1].tag, 274);
    EXPECT_EQ(tiff->numbers(ifd0->entries[1]), QList<quint64>{6});
    // Adding an entry may move the directory; the value that was there must survive with its
    // closing zero.
    EXPECT_EQ(tiff->value(ifd0->entries[0])->toByteArray(), QByteArray("Nik\0", 4));
    EXPECT_EQ(JpegSegments::scanData(now), JpegSegments::scanData(old));
}

TEST(OrientationPatch, PatchesXmpDigitsOfOneCharacterOnly)
{
    // Holds five spellings with different fates. The three that say 1 change, as an attribute in
    // either kind of quotes or as an element. The 10 stays because a single digit would alter the
    // length of the packet, and the 9 stays although it is one character, being outside 1 to 8.
    const QByteArray xmp = "<x tiff:Orientation=\"1\" a='b'/><tiff:Orientation>1</tiff:Orientation>"
                           "<y tiff:Orientation='1'/><z tiff:Orientation=\"10\"/><tiff:Orientation>9</tiff:Orientation>";
    const QByteArray old = jpegWithSegments(motorolaExif(1) + xmpSegment(xmp), true);
    const QByteArray now = patched(old, 5);
    const qsizetype at = now.indexOf("<x tiff");
    // Comparing a stretch of the old length also shows that the text did not shift.
    EXPECT_EQ(now.mid(at, xmp.size()), "<x tiff:Orientation=\"5\" a='b'/><tiff:Orientation>5</tiff:Orientation>"
                                       "<y tiff:Orientation='5'/><z tiff:Orientation=\"10\"/><tiff:Orientation>9</tiff:Orientation>");
}

TEST(OrientationPatch, GivesNothingForJpegsItCannotPatch)
{
    const QByteArray good = jpegWithSegments(motorolaExif(1), true);
    const qint64 exif = JpegSegments::walk(good).segments[1].offset;
    // The length field counts its own two bytes, so 2 is the smallest possible value; here it
    // becomes 1.
    QByteArray shortLength = good;
    shortLength[exif + 3] = char(1);
    shortLength[exif + 2] = char(0);
    // Overwrites the byte-order mark, without which no number in the structure can be read.
    QByteArray badTiff = good;
    badTiff.replace(exif + 10, 2, "XX");
    QByteArray farIfd = good;
    farIfd.replace(exif + 14, 4, "\x7F\x00\x00\x00");
    // An intact Exif segment that is nearly full. Its length is 2 + 6 + 14 + 65500 = 65522, which
    // leaves 13 bytes below the limit of 65535. A directory written anew with one entry takes 2 +
    // 12 + 4 = 18.
    const QByteArray full = jpegWithSegments(JpegSegments::segment(JpegSegments::APP1, QByteArray("Exif\0\0", 6) + QByteArray("MM\x00\x2A\x00\x00\x00\x08\x00\x00\x00\x00\x00\x00", 14)
                                                                                            + QByteArray(65500, 'z')),
                                             true);
    const struct
    {
        const char *name;
        QByteArray jpeg;
    } cases[] = {
        {"length below 2", shortLength}, {"no TIFF header", badTiff}, {"IFD0 outside", farIfd},
        {"structure that would outgrow its segment", full}, {"not a JPEG", "GIF89a..."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The refusal has to cover the whole patch: no list of edits at all, not one that is empty
        // or half done.
        EXPECT_FALSE(OrientationPatch::patchJPEGInPlace(c.jpeg, 6));
    }
}

TEST_F(OrientationWrite, TurnsAJpegAndOthersReadIt)
{
    Fixtures::JpegFields fields;
    fields.orientation = 1;
    // The file states its orientation twice, in Exif and in XMP. Both start at 1 and both must
    // become 6, or readers would disagree depending on which they prefer.
    fields.xmp = Fixtures::xmpPacket({.properties = {{QStringLiteral("tiff:Orientation"), QStringLiteral("1")}}});
    const QString file = Fixtures::writeJpeg(m_dir.path(), QStringLiteral("IMG_1.JPG"), fields);
    // The compressed picture data is noted before the write: turning changes metadata only, and
    // the same scan afterwards proves that nothing was encoded again.
    const QByteArray scan = OutsideChecks::jpegScan(file);
    const QStringList warnings = OutsideChecks::warnings(file);

    OrientationFiles::writeEmbedded(file, 6);

    EXPECT_EQ(OrientationFiles::ofFile(file), 6);
    EXPECT_EQ(OrientationFiles::read(*IPTC::embeddedXMP(file)), 6);
    EXPECT_EQ(OutsideChecks::jpegScan(file), scan);
    const auto report = OutsideChecks::exiftool({file}, {QStringLiteral("IFD0:Orientation#"), QStringLiteral("XMP-tiff:Orientation#")}).first();
    EXPECT_EQ(report.values.value(QStringLiteral("IFD0:Orientation")), QStringLiteral("6"));
    EXPECT_EQ(report.values.value(QStringLiteral("XMP-tiff:Orientation")), QStringLiteral("6"));
    for (const QString &warning : report.warnings)
        EXPECT_TRUE(warnings.contains(warning)) << qPrintable(warning);
    // The write must have been noted as the program's own.
    EXPECT_TRUE(OwnWrites::recent(file, 10));
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(OrientationWrite, TurnsTiffAndPhotoshopFiles)
{
    Fixtures::TiffFields tiffFields;
    tiffFields.orientation = 1;
    const QString tiff = Fixtures::writeTiff(m_dir.path(), QStringLiteral("IMG_2.TIF"), tiffFields);
    tiffFields.orientation = 0;
    const QString bareTiff = Fixtures::writeTiff(m_dir.path(), QStringLiteral("IMG_3.TIF"), tiffFields);
    const QString psd = ImageFiles::copySample(QStringLiteral("Photoshop.psd"), m_dir.path());
    // The order matters below, where indexes 0 and 1 are taken to be the two TIFF files.
    const QStringList files{tiff, bareTiff, psd};
    QList<QByteArray> old;
    for (const QString &file : files)
        old.append(TestFiles::contents(file));
    const QList<OutsideChecks::Report> before = OutsideChecks::exiftool(files, {});

    for (const QString &file : files)
        OrientationFiles::writeEmbedded(file, 8);

    const QList<OutsideChecks::Report> after = OutsideChecks::exiftool(files, {QStringLiteral("IFD0:Orientation#"), QStringLiteral("XMP-tiff:Orientation#")});
    for (qsizetype i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(qPrintable(QFileInfo(files[i]).fileName()));
        EXPECT_EQ(OrientationFiles::ofFile(files[i]), 8);
        // A Photoshop file is checked through its XMP, where its orientation is kept; the TIFF
        // files are checked through IFD0.
        const bool photoshop = files[i] == psd;
        EXPECT_EQ(after[i].values.value(photoshop ? QStringLiteral("XMP-tiff:Orientation") : QStringLiteral("IFD0:Orientation")), QStringLiteral("8"));
        for (const QString &warning : after[i].warnings)
            EXPECT_TRUE(before[i].warnings.contains(warning)) << qPrintable(warning);
        EXPECT_TRUE(OutsideChecks::exiv2Reads(files[i]));
    }
    for (const qsizetype i : {0, 1}) {
        const QByteArray now = TestFiles::contents(files[i]);
        const auto was = TiffStructure::at(old[i], 0, old[i].size());
        const auto is = TiffStructure::at(now, 0, now.size());
        // The orientation is the one tag allowed to differ. Comparing content instead of bytes
        // leaves the writer free to move the directory.
        EXPECT_TRUE(TiffEdit::sameContent(*was, *is, {TiffEdit::orientationTag})) << "same strips, same other tags";
    }
    EXPECT_EQ(TestFiles::contents(tiff).size(), old[0].size()) << "an existing entry changes in place";
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(OrientationWrite, TurnsAHeifPictureAsLibheifShowsIt)
{
    const QString upright = Fixtures::writeHeic(m_dir.path(), QStringLiteral("UPRIGHT.HEIC"), {});
    // The untouched picture is the yardstick for all the turned files below.
    const QImage picture = OutsideChecks::pixels(upright);
    ASSERT_FALSE(picture.isNull());
    const QByteArray exif = QByteArrayLiteral("Exif\x00\x00MM\x00\x2A\x00\x00\x00\x08\x00\x01\x01\x12\x00\x03\x00\x00\x00\x01\x00\x06\x00\x00")
        + QByteArray(4, '\0');
    const QByteArray xmp = Fixtures::xmpPacket({.properties = {{QStringLiteral("tiff:Orientation"), QStringLiteral("6")}}});
    const struct
    {
        QString name;
        Fixtures::HeifFields fields;
    } starts[] = {
        {QStringLiteral("BARE"), {}},
        {QStringLiteral("EXIF"), {.exif = exif, .xmp = xmp}},        // Exif and XMP say 6, the picture is upright
        {QStringLiteral("TURNED"), {.exif = exif, .orientation = 6}}, // libheif's own transform properties
        {QStringLiteral("MIRRORED"), {.orientation = 5}},
    };
    QStringList files;
    QList<int> wanted;
    // Four starting states times eight orientations give 32 files, with the wanted value of each
    // at the same index in the other list.
    for (const auto &start : starts) {
        for (const int exifNumber : {1, 2, 3, 4, 5, 6, 7, 8}) {
            files.append(Fixtures::writeHeic(m_dir.path(), start.name + QStringLiteral("_%1.HEIC").arg(exifNumber), start.fields));
            wanted.append(exifNumber);
        }
    }
    const QList<OutsideChecks::Report> before = OutsideChecks::exiftool(files, {});

    // Each write is asked about at once: the outside checks of 16 files can take longer
    // than "recent" lasts on a busy machine.
    QList<bool> knownAsOwn;
    for (qsizetype i = 0; i < files.size(); ++i) {
        OrientationFiles::writeEmbedded(files[i], wanted[i]);
        knownAsOwn.append(OwnWrites::recent(files[i], 10));
    }

    const QList<OutsideChecks::Report> after = OutsideChecks::exiftool(files, {QStringLiteral("IFD0:Orientation#"), QStringLiteral("XMP-tiff:Orientation#")});
    for (qsizetype i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(qPrintable(QFileInfo(files[i]).fileName()));
        // The wanted orientation applies to the picture as coded, not to the turn the file had
        // before. A TURNED file that starts at 6 and is given 3 must show the picture turned by 3
        // alone.
        EXPECT_TRUE(samePicture(OutsideChecks::pixels(files[i]), Orientation::fromExif(wanted[i]).apply(picture))) << "libheif shows it turned";
        EXPECT_EQ(OrientationFiles::ofFile(files[i]), wanted[i]);
        // The turn lives in the transform properties. Exif or XMP that still said 6 could make a
        // reader turn the picture again, so where they have an orientation it must read 1; a file
        // without one needs none added.
        for (const QString &key : {QStringLiteral("IFD0:Orientation"), QStringLiteral("XMP-tiff:Orientation")})
            if (after[i].values.contains(key))
                EXPECT_EQ(after[i].values.value(key), QStringLiteral("1")) << "no reader turns it a second time";
        for (const QString &warning : after[i].warnings)
            EXPECT_TRUE(before[i].warnings.contains(warning)) << qPrintable(warning);
        EXPECT_TRUE(OutsideChecks::exiv2Reads(files[i]));
        EXPECT_TRUE(knownAsOwn[i]);
    }
    EXPECT_TRUE(leftovers().isEmpty());

    // Turning back and forth shares the transform properties written before.
    const QString file = files[5];
    const auto turnAround = [&] {
        for (const int exifNumber : {8, 2, 1, 6})
            OrientationFiles::writeEmbedded(file, exifNumber);
    };
    // The first round may still add properties that the file lacks. The second asks for the same
    // four turns, so the file must not grow any more. Both rounds end at 6, which the last
    // comparison relies on.
    turnAround();
    const qint64 size = TestFiles::contents(file).size();
    turnAround();
    EXPECT_EQ(TestFiles::contents(file).size(), size);
    EXPECT_TRUE(samePicture(OutsideChecks::pixels(file), Orientation::fromExif(6).apply(picture)));
}

TEST_F(OrientationWrite, TurnsFilesWhoseFirstDirectoryLinksBackToItself)
{
    // A reader walking the chain of directories meets IFD0 again where IFD1 would be.
    TiffIfd ifd0;
    ifd0.setAscii(271, QStringLiteral("Nikon"));
    ifd0.setShort(TiffEdit::orientationTag, 3);
    // The directory begins at offset 8, behind the header, and its link leads to 8 again.
    const QByteArray exif = QByteArray("Exif\0\0", 6) + TiffIfd::header() + ifd0.bytes(8, 8);
    QByteArray tiff = TestFiles::contents(Fixtures::writeTiff(m_dir.path(), QStringLiteral("PLAIN.TIF"), {.orientation = 3}));
    const auto structure = TiffStructure::at(tiff, 0, tiff.size());
    // Points the link of IFD0 at IFD0 itself, in the byte order of the file. Four bytes replace
    // four, so the other offsets in the file stay valid.
    tiff.replace(structure->ifd(structure->firstIfdOffset())->linkPosition, 4, structure->encode32(structure->firstIfdOffset()));
    const struct
    {
        QString file;
        // The JPEG and the TIFF keep their turn in this directory and say 6. The HEIF picture
        // keeps it in its transform properties, so its Exif goes from 3 to 1.
        QString exifOrientation; // what the Exif IFD0 says once turned
    } cases[] = {
        {put(QStringLiteral("LOOP.JPG"), jpegWithSegments(JpegSegments::segment(JpegSegments::APP1, exif), true)), QStringLiteral("6")},
        {put(QStringLiteral("LOOP.TIF"), tiff), QStringLiteral("6")},
        {Fixtures::writeHeic(m_dir.path(), QStringLiteral("LOOP.HEIC"), {.exif = exif}), QStringLiteral("1")},
    };
    QStringList files;
    for (const auto &c : cases)
        files.append(c.file);
    const QList<OutsideChecks::Report> before = OutsideChecks::exiftool(files, {});

    for (const QString &file : files)
        OrientationFiles::writeEmbedded(file, 6);

    const QList<OutsideChecks::Report> after = OutsideChecks::exiftool(files, {QStringLiteral("IFD0:Orientation#"), QStringLiteral("IFD0:Make")});
    for (qsizetype i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(qPrintable(QFileInfo(files[i]).fileName()));
        EXPECT_EQ(OrientationFiles::ofFile(files[i]), 6);
        EXPECT_EQ(after[i].values.value(QStringLiteral("IFD0:Orientation")), cases[i].exifOrientation);
        // Make shares the directory with the orientation, so its survival shows that the loop did
        // not spoil the other entries.
        EXPECT_EQ(after[i].values.value(QStringLiteral("IFD0:Make")), QStringLiteral("Nikon"));
        for (const QString &warning : after[i].warnings)
            EXPECT_TRUE(before[i].warnings.contains(warning)) << qPrintable(warning);
        EXPECT_TRUE(OutsideChecks::exiv2Reads(files[i]));
    }
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(OrientationWrite, TurnsAHeifThumbnailWithItsPicture)
{
    // Two colours tell the pictures apart: a source that returned the main image in place of the
    // thumbnail would show blue where green is expected.
    const QString file = Fixtures::writeHeic(m_dir.path(), QStringLiteral("THUMB.HEIC"),
                                             {.size = QSize(640, 480), .colour = Qt::blue, .thumbnail = QSize(320, 240), .thumbnailColour = Qt::green});

    OrientationFiles::writeEmbedded(file, 6);

    ImageSource source(file);
    const struct
    {
        ImageSource::From from;
        QColor left; // of the picture as coded, on top once turned clockwise
    } pictures[] = {{ImageSource::From::EmbeddedPreview, Qt::green}, {ImageSource::From::Image, Qt::blue}};
    for (const auto &picture : pictures) {
        SCOPED_TRACE(picture.from == ImageSource::From::Image ? "image" : "thumbnail");
        const QImage shown = source.thumbnail(200, picture.from);
        // Turned, 640 by 480 becomes 480 by 640 and shrinks to 150 by 200. The thumbnail, 320 by
        // 240, ends at the same size, so without the turn either would be wider than high.
        EXPECT_EQ(shown.size(), QSize(150, 200));
        const QColor top = ImageFiles::colourAt(shown, 0.5, 0.25);
        // Lossy coding shifts colours a little, hence the allowance of 90 over the three channels.
        // Pure green and pure blue are 510 apart, so a mix-up still fails.
        EXPECT_LT(std::abs(top.red() - picture.left.red()) + std::abs(top.green() - picture.left.green()) + std::abs(top.blue() - picture.left.blue()), 90);
    }
}

TEST_F(OrientationWrite, RefusesWhatItMustNotTurn)
{
    const QString missing = m_dir.filePath(QStringLiteral("MISSING.JPG"));
    // The nearest values outside 1 to 8. As the file does not exist, a range check made after
    // reading would be expected to fail for another reason.
    for (const qint64 exif : {0, 9}) {
        const auto error = writeError([&] { OrientationFiles::writeEmbedded(missing, exif); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->reason(), XMP::WriteError::Reason::WouldBreakFile) << "refused before the file is read";
    }

    // Signed originals are never turned, whatever the settings say.
    Defaults::standard().setValue(QStringLiteral("captionSignedOriginals"), true);
    const QByteArray plain = Fixtures::encodeJpeg({16, 16}, Qt::red);
    const QByteArray uuid("c2pa\x00\x11\x00\x10\x80\x00\x00\xAA\x00\x38\x9B\x71", 16);
    // Builds a minimal C2PA manifest box in an APP11 segment. The inner length 0x1E is 30: four
    // bytes of length, four of type, sixteen of identifier, one of flags and five for the label
    // with its closing zero.
    const QByteArray manifest = JpegSegments::segment(JpegSegments::APP11, QByteArray("JP\x00\x01\x00\x00\x00\x01\x00\x00\x00\x40", 12) + "jumb"
                                                                              + QByteArray("\x00\x00\x00\x1E", 4) + "jumd" + uuid + '\x03' + "c2pa" + '\0');
    const QString signedFile = put(QStringLiteral("SIGNED.JPG"), plain.left(2) + manifest + plain.mid(2));
    const QString text = put(QStringLiteral("TEXT.JPG"), "not a picture");
    // The high byte of the Exif segment's length becomes 0x7F, so a segment of a few dozen bytes
    // claims at least 32512.
    QByteArray lying = jpegWithSegments(motorolaExif(1), true);
    lying[JpegSegments::walk(lying).segments[1].offset + 2] = char(0x7F);
    const QString damaged = put(QStringLiteral("LIE.JPG"), lying);
    const QByteArray mirrored = TestFiles::contents(Fixtures::writeHeic(m_dir.path(), QStringLiteral("MIRRORED.HEIC"), {.orientation = 2}));
    const QString missingProperty = put(QStringLiteral("MISSING.HEIC"), Fixtures::namingMissingProperty(mirrored, 1));
    const struct
    {
        QString file;
        XMP::WriteError::Reason reason;
    } cases[] = {
        {signedFile, XMP::WriteError::Reason::Signed},
        {text, XMP::WriteError::Reason::CannotEdit},
        {damaged, XMP::WriteError::Reason::CannotEdit},
        {missingProperty, XMP::WriteError::Reason::CannotEdit},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable(QFileInfo(c.file).fileName()));
        // A refused write has to leave the file exactly as it was, so the bytes are kept for
        // comparison along with the reason.
        const QByteArray before = TestFiles::contents(c.file);
        const auto error = writeError([&] { OrientationFiles::writeEmbedded(c.file, 6); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->reason(), c.reason);
        EXPECT_EQ(TestFiles::contents(c.file), before);
    }
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(OrientationWrite, WaitsForOtherMetadataWritesOfTheProcess)
{
    Fixtures::JpegFields fields;
    fields.orientation = 1;
    const QString file = Fixtures::writeJpeg(m_dir.path(), QStringLiteral("IMG_6.JPG"), fields);
    // Stands in for another metadata write under way. The turn runs on a second thread, since this
    // one holds the lock the turn needs.
    std::unique_lock held(XMP::fileLock());
    auto turning = QtConcurrent::run([&] { OrientationFiles::writeEmbedded(file, 3); });
    // Waits until a thread is really blocked on the lock. Without this the checks below could pass
    // merely because the other thread had not started yet.
    ASSERT_TRUE(Wait::untilBlockedOn(XMP::fileLock().native_handle())) << "an embedded rewrite takes the lock";
    EXPECT_FALSE(turning.isFinished());
    EXPECT_EQ(OrientationFiles::ofFile(file), 1);
    // Must come before the wait below, or both threads would wait for each other forever.
    held.unlock();
    turning.waitForFinished();
    EXPECT_EQ(OrientationFiles::ofFile(file), 3);
}

TEST_F(OrientationWrite, KeepsTheTrailerOfAJpegReadable)
{
    // Two copies, so that the orientation writer and the caption writer are each tested on a file
    // that has had no other rewrite.
    const QString turned = ImageFiles::copySample(QStringLiteral("AFCP.jpg"), m_dir.path(), QStringLiteral("TURNED.JPG"));
    const QString captioned = ImageFiles::copySample(QStringLiteral("AFCP.jpg"), m_dir.path(), QStringLiteral("CAPTIONED.JPG"));
    const QStringList files{turned, captioned};
    const QList<OutsideChecks::Report> before = OutsideChecks::exiftool(files, {});

    // Each rewrite changes the length of the segments in front of the trailer.
    OrientationFiles::writeEmbedded(turned, 6);
    IPTC::rewriteEmbedded(captioned, std::nullopt, true,
                          [](const QString &xmp) { return XMP::set(XMP::Field{QStringLiteral("xmp"), QStringLiteral("Rating"), XmpNamespace::xmp}, QStringLiteral("3"), xmp); });

    // IPTC2 is the second IPTC block ExifTool finds, here the one in the trailer. Its two texts
    // can be read only if the trailer is still found after it has moved.
    const QList<OutsideChecks::Report> after = OutsideChecks::exiftool(files, {QStringLiteral("IPTC2:ObjectName"), QStringLiteral("IPTC2:Caption-Abstract")});
    for (qsizetype i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(qPrintable(QFileInfo(files[i]).fileName()));
        // Guards the test itself: had a rewrite kept the length, the trailer would not have moved
        // and the checks below would prove nothing.
        EXPECT_NE(TestFiles::contents(files[i]).size(), TestFiles::contents(ImageFiles::sample(QStringLiteral("AFCP.jpg"))).size());
        EXPECT_EQ(after[i].values.value(QStringLiteral("IPTC2:ObjectName")), QStringLiteral("object name"));
        EXPECT_EQ(after[i].values.value(QStringLiteral("IPTC2:Caption-Abstract")), QStringLiteral("ExifTool AFCP test"));
        for (const QString &warning : after[i].warnings)
            EXPECT_TRUE(before[i].warnings.contains(warning)) << qPrintable(warning);
    }
    EXPECT_EQ(OrientationFiles::ofFile(turned), 6);
}
