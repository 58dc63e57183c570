/*
 * Checks that IPTC values in the old binary block (IIM) are read in the right encoding and kept in
 * step with XMP, the Photoshop digest and the Exif texts when a field is edited. Files are made by
 * ExifTool, copied from samples or put together byte by byte, then changed through
 * `IPTC::writeEmbedded` or `IPTC::rewriteEmbedded`. ExifTool and Exiv2 then read the result, so
 * the writer is not judged by its own reader alone. Most tests take a report before the edit, as
 * only warnings that the edit added count against it. JPEG, TIFF, PSD and HEIF are covered, and
 * for JPEG also blocks split over segments or kept in trailers.
 */
#include "KorveloCore/Metadata/IPTC.h"
#include "KorveloCore/FileFormats/AfcpTrailer.h"
#include "KorveloCore/FileFormats/FotoStationTrailer.h"
#include "KorveloCore/FileFormats/IptcIim.h"
#include "KorveloCore/FileFormats/JpegSegments.h"
#include "KorveloCore/FileFormats/PhotoshopResources.h"
#include "KorveloCore/FileFormats/PSD.h"
#include "KorveloCore/Metadata/XMP.h"
#include "tests/support/BigEndian.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/OutsideChecks.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TiffIfd.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

// These names are the keys of the values read and of the edits written. They differ from the tag
// names that ExifTool and Exiv2 use for the same fields.
const QString captionId = QStringLiteral("Description/Caption");
const QString keywordsId = QStringLiteral("Keywords");
const QString headlineId = QStringLiteral("Headline");

// The curly quotes, the dash and the euro sign are the hard part: Windows-1252 stores them as
// bytes from 0x80 to 0x9F, which Latin-1 reads as control characters and which are not valid UTF-8
// on their own.
const QString captionValue = QStringLiteral("Bride’s “first” dance – €");
const QStringList keywordValues{QStringLiteral("Tänze"), QStringLiteral("Kuss “Paar”")};
const QString headlineValue = QStringLiteral("Größter Moment");

// How a test file's legacy block is made: by ExifTool's arguments, or by hand where
// ExifTool writes no such file.
enum class Maker { ExifTool, SecondSegment };

// One way of storing the same values. The expected texts are the same for all cases, so a case
// differs only in encoding, declaration, digest or segment layout.
struct IimCase
{
    const char *name;
    Maker maker;
    // Used only with `Maker::ExifTool`; the hand-made case leaves it empty.
    QStringList arguments;
    // Whether ExifTool can tell the encoding: it takes undeclared bytes for Windows-1252.
    bool declared = true;
};

// Adds the shared values to a case's own options, which say in what encoding or with what extra
// tags ExifTool writes them.
QStringList iim(const QStringList &options)
{
    QStringList arguments = options;
    arguments << QStringLiteral("-IPTC:Caption-Abstract=") + captionValue << QStringLiteral("-IPTC:Headline=") + headlineValue;
    // One argument for each keyword: ExifTool collects repeated assignments to a list tag into
    // separate entries.
    for (const QString &keyword : keywordValues)
        arguments << QStringLiteral("-IPTC:Keywords=") + keyword;
    return arguments;
}

// The names end up in the test names, where GoogleTest takes only letters, digits and underscores.
// Only the undeclared UTF-8 case sets `declared` to false.
const IimCase cases[] = {
    {"Windows1252Undeclared", Maker::ExifTool, iim({QStringLiteral("-charset"), QStringLiteral("iptc=cp1252")})},
    {"Utf8Declared", Maker::ExifTool, iim({QStringLiteral("-IPTC:CodedCharacterSet=UTF8")})},
    {"Utf8Undeclared", Maker::ExifTool, iim({QStringLiteral("-charset"), QStringLiteral("iptc=utf8")}), false},
    {"WithDigest", Maker::ExifTool,
     iim({QStringLiteral("-charset"), QStringLiteral("iptc=cp1252"), QStringLiteral("-Photoshop:IPTCDigest=new")})},
    {"SecondApp13Segment", Maker::SecondSegment, {}},
};

// Encodes just what the test values need. It is written out here so that the fixture doesn't
// depend on the code under test.
QByteArray windows1252(const QString &text)
{
    QByteArray bytes;
    for (QChar c : text) {
        const QHash<char16_t, char> high{{u'’', '\x92'}, {u'“', '\x93'}, {u'”', '\x94'}, {u'–', '\x96'}, {u'€', '\x80'}};
        // Characters below 0x100 keep their number as their byte, so ß (U+00DF) becomes 0xDF. The
        // five listed ones are looked up, so € (U+20AC) becomes 0x80, and others turn into a
        // question mark.
        bytes += c.unicode() < 0x100 ? char(c.unicode()) : high.value(c.unicode(), '?');
    }
    return bytes;
}

// Wraps a single resource in a segment of its own. The signature has to come first, as it marks an
// APP13 segment as Photoshop's.
QByteArray app13(const PhotoshopResources::Resource &resource)
{
    return JpegSegments::segment(JpegSegments::APP13,
                                 PhotoshopResources::signature.toByteArray() + PhotoshopResources::serialized({resource}));
}

// The JPEG with `segments` after its application segments.
QByteArray withSegments(const QByteArray &jpeg, const QByteArray &segments)
{
    const auto walk = JpegSegments::walk(jpeg);
    // Used when there are only application segments: the new ones then go where the walk ended.
    qint64 at = walk.end;
    // Stops at the first segment outside APP0 to APP15, for example a quantization table (0xDB) or
    // a comment (0xFE). Inserting there puts the new segments behind the application segments that
    // lead the file.
    for (const JpegSegments::Segment &s : walk.segments)
        if (s.marker < JpegSegments::APP0 || s.marker > 0xEF) {
            at = s.offset;
            break;
        }
    // `insert` changes the array in place, so it works on a copy and the caller's bytes stay as
    // they were.
    QByteArray result = jpeg;
    return result.insert(at, segments);
}

// Photoshop's resolution resource in a first APP13 segment and the IIM block, in
// Windows-1252, in a second.
QByteArray withSecondSegment(const QByteArray &jpeg)
{
    // The datasets are the record version (2:0), two keywords (2:25), the headline (2:105) and the
    // caption (2:120). No dataset declares a character set, so the reader has to work out the
    // encoding from the bytes.
    QList<IptcIim::DataSet> sets{{2, 0, QByteArray("\x00\x04", 2)}, {2, 25, windows1252(keywordValues[0])},
                                 {2, 25, windows1252(keywordValues[1])}, {2, 105, windows1252(headlineValue)},
                                 {2, 120, windows1252(captionValue)}};
    const QByteArray resolution("\x00\x48\x00\x00\x00\x01\x00\x01\x00\x48\x00\x00\x00\x01\x00\x01", 16);
    // The two zero bytes are an empty resource name: a length of zero and its pad byte. The IIM
    // block comes second, so a reader that stops at the first APP13 segment misses it.
    return withSegments(jpeg, app13({0x03ED, QByteArray(2, '\0'), resolution})
                                  + app13({PhotoshopResources::iptcId, QByteArray(2, '\0'), IptcIim::serialized(sets)}));
}

// One value as Exiv2 prints it, its bytes taken as UTF-8; repeated datasets one a line.
QString exiv2(const QString &path, const QString &key)
{
    // The tool prints bare values for one key. A key the file lacks prints nothing and gives an
    // empty string, which is what the tests expect of a removed headline.
    QProcess tool;
    tool.start(QStringLiteral("exiv2"), {QStringLiteral("-q"), QStringLiteral("-K"), key, QStringLiteral("-Pv"), path});
    tool.waitForFinished(60000);
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

// The same fields are asked for in the old block and in XMP, so a test sees when one is changed
// without the other. The two digests are the one stored in the file and the one ExifTool computes
// from the block as it is now; they are equal when the stored one is up to date.
const QStringList judged{QStringLiteral("IPTC:Caption-Abstract"), QStringLiteral("IPTC:Keywords"), QStringLiteral("IPTC:Headline"),
                         QStringLiteral("XMP-dc:Description"), QStringLiteral("XMP-dc:Subject"),
                         QStringLiteral("XMP-photoshop:Headline"), QStringLiteral("Photoshop:IPTCDigest"),
                         QStringLiteral("File:CurrentIPTCDigest")};

// One path goes in, so the first report is the one for this file.
OutsideChecks::Report judge(const QString &path)
{
    return OutsideChecks::exiftool({path}, judged).first();
}

// The warnings the rewrite added; the "Validate:" line only counts them.
QStringList newWarnings(const OutsideChecks::Report &before, const OutsideChecks::Report &after)
{
    // Warnings that the fixture had from the start are not the edit's doing and are left out. The
    // count line has to be skipped by name, as its text changes with the number of warnings.
    QStringList added;
    for (const QString &warning : after.warnings)
        if (!before.warnings.contains(warning) && !warning.startsWith(QLatin1String("Validate:")))
            added.append(warning);
    return added;
}

// A Photoshop document's bytes after its image resources: its layers and merged picture.
QByteArray afterResources(const QByteArray &document)
{
    QBuffer buffer;
    buffer.setData(document);
    buffer.open(QIODevice::ReadOnly);
    const auto resources = PSD::resources(buffer);
    // The resources follow a four-byte length, so the rest begins at the length's position + 4 +
    // the length: a field at 30 stating 100 bytes gives 134. A document whose resources can't be
    // read gives an empty array.
    return resources ? document.mid(resources->lengthOffset + 4 + resources->length) : QByteArray();
}

// Runs its tests once for each entry of `cases`, with a fresh temporary folder for each run.
class LegacyIptc : public testing::TestWithParam<IimCase>
{
protected:
    // Builds the photo of the current case. Failures are reported with EXPECT because GoogleTest's
    // ASSERT macros return without a value, which a function returning a path doesn't allow.
    QString photo()
    {
        const QString path = Fixtures::writeJpeg(m_dir.path(), QStringLiteral("IMG_1.JPG"));
        if (GetParam().maker == Maker::SecondSegment)
            TestFiles::put(path, withSecondSegment(TestFiles::contents(path)));
        else
            EXPECT_TRUE(ImageFiles::exiftoolWrite(GetParam().arguments, path));
        // Exif texts as cameras and older programs leave them.
        EXPECT_TRUE(ImageFiles::exiftoolWrite({QStringLiteral("-EXIF:ImageDescription=old"), QStringLiteral("-EXIF:Artist=old"),
                                 QStringLiteral("-EXIF:Copyright=old")},
                                path));
        return path;
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_P(LegacyIptc, IsReadInItsOwnEncoding)
{
    const QString path = photo();
    // ExifTool would take undeclared UTF-8 for Windows-1252 and show ä, the bytes C3 A4, as two
    // characters. The cross-check is left out for that case, while the reader under test still has
    // to get the text right below.
    if (GetParam().declared) {
        ASSERT_EQ(judge(path).values.value(QStringLiteral("IPTC:Caption-Abstract")), captionValue) << "the fixture as ExifTool reads it";
    }

    const IPTC::Values values = IPTC::readEmbedded(path);

    EXPECT_EQ(values.value(captionId), captionValue);
    EXPECT_EQ(values.value(headlineId), headlineValue);
    // In the values read, a list field is one text with its items joined by a comma and a blank.
    EXPECT_EQ(values.value(keywordsId), keywordValues.join(QStringLiteral(", ")));
}

TEST_P(LegacyIptc, ARatingWriteCopiesNoIptcValue)
{
    const QString path = photo();
    const OutsideChecks::Report before = judge(path);

    // The callback gets the packet's text and returns the new one. Only XMP is patched here, so
    // the IPTC fields should not be touched by this way of writing.
    IPTC::rewriteEmbedded(path, std::nullopt, true, [](const QString &text) {
        return XMP::patch(text, {4, 2, true}, QStringLiteral("000001"), ColorClasses::current());
    });

    const OutsideChecks::Report after = judge(path);
    EXPECT_EQ(newWarnings(before, after), QStringList());
    // Compared with the report from before and not with the caption itself, because ExifTool
    // misreads the undeclared UTF-8 case both times.
    EXPECT_EQ(after.values.value(QStringLiteral("IPTC:Caption-Abstract")), before.values.value(QStringLiteral("IPTC:Caption-Abstract")));
    // Copying the caption or the keywords into XMP would leave a second copy that nobody asked for
    // and that could later differ from the block.
    EXPECT_FALSE(after.values.contains(QStringLiteral("XMP-dc:Description")));
    EXPECT_FALSE(after.values.contains(QStringLiteral("XMP-dc:Subject")));
    EXPECT_EQ(XMP::read(*IPTC::embeddedXMP(path), ColorClasses::current()).rating, 4);
    // The caption must still be found after the write, now that the file has a packet without one:
    // a packet's presence doesn't hide the block's values.
    EXPECT_EQ(IPTC::readEmbedded(path).value(captionId), captionValue);
    EXPECT_TRUE(OutsideChecks::exiv2Reads(path));
}

TEST_P(LegacyIptc, AnIptcEditReachesTheLegacyBlockAndTheExifTexts)
{
    const QString path = photo();
    const OutsideChecks::Report before = judge(path);
    // The quotes and the dash lie outside Latin-1, and the ampersand has to be escaped in XMP but
    // not in the block or in Exif.
    const QString newCaption = QStringLiteral("Erster Tanz – “Anna & Ben”");
    // The second keyword contains a comma on purpose: it has to stay one entry and not be split
    // into two.
    const QStringList newKeywords{QStringLiteral("Brautpaar"), QStringLiteral("Tänze, Walzer")};
    const QStringList creators{QStringLiteral("Zoë Adams"), QStringLiteral("Ben Obi")};
    const QString rights = QStringLiteral("© 2026 Zoë Adams");

    // A field set to `nullopt` is removed. The headline is there in all the cases beforehand, so
    // its absence later is the edit's work.
    IPTC::writeEmbedded({{captionId, IPTC::Value(newCaption)},
                         {keywordsId, IPTC::Value::fromItems(newKeywords)},
                         {headlineId, std::nullopt},
                         {QStringLiteral("Creator/Photographer"), IPTC::Value::fromItems(creators)},
                         {QStringLiteral("Copyright"), IPTC::Value(rights)}},
                        path, std::nullopt);

    const OutsideChecks::Report after =
        OutsideChecks::exiftool({path}, judged + QStringList{QStringLiteral("IFD0:ImageDescription"), QStringLiteral("IFD0:Artist"),
                                                             QStringLiteral("IFD0:Copyright"), QStringLiteral("IPTC:By-line"),
                                                             QStringLiteral("IPTC:CopyrightNotice")})
            .first();
    EXPECT_EQ(newWarnings(before, after), QStringList());
    const auto value = [&](const char *tag) { return after.values.value(QLatin1String(tag)); };
    EXPECT_EQ(value("IPTC:Caption-Abstract"), newCaption);
    EXPECT_EQ(value("XMP-dc:Description"), newCaption);
    // ExifTool joins the list with the same comma that the second keyword contains, so this line
    // can't show where one entry ends. The Exiv2 check further down, with one entry a line, does.
    EXPECT_EQ(value("IPTC:Keywords"), newKeywords.join(QStringLiteral(", ")));
    EXPECT_EQ(value("IPTC:By-line"), creators.join(QStringLiteral(", ")));
    EXPECT_EQ(value("IPTC:CopyrightNotice"), rights);
    EXPECT_EQ(value("IPTC:Headline"), QString());
    EXPECT_EQ(value("XMP-photoshop:Headline"), QString());
    EXPECT_EQ(value("Photoshop:IPTCDigest"), value("File:CurrentIPTCDigest"));
    // Without this, two missing digests would pass as equal in the line above. The edit has to
    // leave a digest even where the fixture had none.
    EXPECT_FALSE(value("Photoshop:IPTCDigest").isEmpty());
    EXPECT_EQ(value("IFD0:ImageDescription"), newCaption);
    // Exif has a single text for the artist, so the creators are joined with a semicolon there,
    // while the block and XMP keep them as a list.
    EXPECT_EQ(value("IFD0:Artist"), creators.join(QStringLiteral("; ")));
    EXPECT_EQ(value("IFD0:Copyright"), rights);

    EXPECT_EQ(exiv2(path, QStringLiteral("Iptc.Application2.Caption")), newCaption);
    EXPECT_EQ(exiv2(path, QStringLiteral("Iptc.Application2.Keywords")), newKeywords.join(QLatin1Char('\n')));
    EXPECT_EQ(exiv2(path, QStringLiteral("Iptc.Application2.Headline")), QString());
    EXPECT_EQ(exiv2(path, QStringLiteral("Exif.Image.ImageDescription")), newCaption);
    // Exiv2 prints the language in front of the text, which also shows that the caption was
    // written as the default entry of a language list.
    EXPECT_EQ(exiv2(path, QStringLiteral("Xmp.dc.description")), QStringLiteral("lang=\"x-default\" ") + newCaption);

    const IPTC::Values values = IPTC::readEmbedded(path);
    EXPECT_EQ(values.value(captionId), newCaption);
    EXPECT_EQ(values.value(keywordsId), newKeywords.join(QStringLiteral(", ")));
    // Checked as absent and not as empty: a removed field must leave no key behind.
    EXPECT_FALSE(values.contains(headlineId));
}

// The read and rating checks of the JPEG cases on a TIFF, where the block is not in an APP13
// segment but in a tag of the image directory.
TEST(LegacyIptcTiff, IsReadInItsOwnEncodingAndARatingWriteCopiesNone)
{
    QTemporaryDir dir;
    const QString path = Fixtures::writeTiff(dir.path(), QStringLiteral("IMG_1.TIF"));
    ASSERT_TRUE(ImageFiles::exiftoolWrite(iim({QStringLiteral("-charset"), QStringLiteral("iptc=cp1252")}), path));
    const OutsideChecks::Report before = judge(path);
    // Asserted first, so that a fixture gone wrong is not taken for a fault of the reader.
    ASSERT_EQ(before.values.value(QStringLiteral("IPTC:Caption-Abstract")), captionValue);

    EXPECT_EQ(IPTC::readEmbedded(path).value(captionId), captionValue);
    EXPECT_EQ(IPTC::readEmbedded(path).value(keywordsId), keywordValues.join(QStringLiteral(", ")));
    IPTC::rewriteEmbedded(path, std::nullopt, true, [](const QString &text) {
        return XMP::patch(text, {4, 0, false}, QStringLiteral("000001"), ColorClasses::current());
    });

    const OutsideChecks::Report after = judge(path);
    EXPECT_EQ(newWarnings(before, after), QStringList());
    EXPECT_EQ(after.values.value(QStringLiteral("IPTC:Caption-Abstract")), captionValue);
    EXPECT_FALSE(after.values.contains(QStringLiteral("XMP-dc:Description")));
    EXPECT_EQ(IPTC::readEmbedded(path).value(captionId), captionValue);
}

TEST(LegacyIptcTiff, AnIptcEditReachesTheBlockTheDigestAndTheTexts)
{
    QTemporaryDir dir;
    const QString path = Fixtures::writeTiff(dir.path(), QStringLiteral("IMG_1.TIF"));
    // The digest is made together with the block, so the file starts out in step. The two old Exif
    // texts are there to be replaced.
    ASSERT_TRUE(ImageFiles::exiftoolWrite(iim({QStringLiteral("-charset"), QStringLiteral("iptc=cp1252"), QStringLiteral("-Photoshop:IPTCDigest=new"),
                                 QStringLiteral("-IFD0:ImageDescription=old"), QStringLiteral("-IFD0:Artist=old")}),
                            path));
    const QStringList texts{QStringLiteral("IFD0:ImageDescription"), QStringLiteral("IFD0:Artist")};
    const OutsideChecks::Report before = OutsideChecks::exiftool({path}, judged + texts).first();
    const QString newCaption = QStringLiteral("Erster Tanz – “Anna & Ben”");

    IPTC::writeEmbedded({{captionId, IPTC::Value(newCaption)}, {QStringLiteral("Creator/Photographer"), IPTC::Value(QStringLiteral("Zoë Adams"))}},
                        path, std::nullopt);

    const OutsideChecks::Report after = OutsideChecks::exiftool({path}, judged + texts).first();
    EXPECT_EQ(newWarnings(before, after), QStringList());
    const auto value = [&](const char *tag) { return after.values.value(QLatin1String(tag)); };
    EXPECT_EQ(value("IPTC:Caption-Abstract"), newCaption);
    // The keywords were not part of the edit. They still have to read the same afterwards, even
    // with a caption in the same block that is now written anew.
    EXPECT_EQ(value("IPTC:Keywords"), keywordValues.join(QStringLiteral(", ")));
    EXPECT_EQ(value("XMP-dc:Description"), newCaption);
    EXPECT_EQ(value("Photoshop:IPTCDigest"), value("File:CurrentIPTCDigest"));
    EXPECT_EQ(value("IFD0:ImageDescription"), newCaption);
    EXPECT_EQ(value("IFD0:Artist"), QStringLiteral("Zoë Adams"));
    EXPECT_EQ(exiv2(path, QStringLiteral("Iptc.Application2.Caption")), newCaption);
    EXPECT_EQ(exiv2(path, QStringLiteral("Exif.Image.ImageDescription")), newCaption);
    EXPECT_EQ(IPTC::readEmbedded(path).value(captionId), newCaption);
    // The picture must still decode at its full 48 by 32, as a rewrite that loses track of the
    // strips would show here.
    EXPECT_EQ(OutsideChecks::pixels(path).size(), QSize(48, 32));
}

TEST(LegacyIptcSample, ValuesAreCutToTheLengthsTheBlockAllowsAtACharacter)
{
    QTemporaryDir dir;
    const QString path = ImageFiles::copySample(QStringLiteral("IPTC.jpg"), dir.path());
    const OutsideChecks::Report before = judge(path);
    // 64 characters but 65 bytes in UTF-8, as é takes two, and the block allows a keyword 64
    // bytes. A cut at byte 64 would leave half of the é, so the cut has to fall back to the 63
    // letters in front of it.
    const QString keyword = QString(63, QLatin1Char('a')) + QStringLiteral("é");

    IPTC::writeEmbedded({{keywordsId, IPTC::Value::fromItems({keyword})}}, path, std::nullopt);

    const OutsideChecks::Report after = judge(path);
    EXPECT_EQ(newWarnings(before, after), QStringList());
    EXPECT_EQ(after.values.value(QStringLiteral("IPTC:Keywords")), QString(63, QLatin1Char('a')));
    // XMP has no such limit and keeps the whole keyword.
    EXPECT_EQ(after.values.value(QStringLiteral("XMP-dc:Subject")), keyword);
    // The reader has to prefer the full text in XMP to the shortened copy in the block.
    EXPECT_EQ(IPTC::readEmbedded(path).value(keywordsId), keyword);
}

// An edit keeps an existing block in step but is no reason to create one: in a file without it the
// caption goes to XMP, and neither a block nor a digest appears.
TEST(LegacyIptcAbsent, AnIptcEditAddsNoBlockToAJpegWithoutOne)
{
    QTemporaryDir dir;
    const QString path = Fixtures::writeJpeg(dir.path(), QStringLiteral("IMG_1.JPG"));

    IPTC::writeEmbedded({{captionId, IPTC::Value(captionValue)}}, path, std::nullopt);

    const OutsideChecks::Report after = judge(path);
    EXPECT_EQ(after.values.value(QStringLiteral("XMP-dc:Description")), captionValue);
    EXPECT_FALSE(after.values.contains(QStringLiteral("IPTC:Caption-Abstract")));
    EXPECT_FALSE(after.values.contains(QStringLiteral("Photoshop:IPTCDigest")));
}

TEST(LegacyIptcSample, PhotoshopsBlockTakesAnEditAndKeepsEverythingElse)
{
    QTemporaryDir dir;
    const QString path = ImageFiles::copySample(QStringLiteral("IPTC.jpg"), dir.path());
    // A mix of fields in the IIM block and of other Photoshop resources. Both have to survive a
    // caption edit, which rewrites the block and its digest among those resources.
    const QStringList kept{QStringLiteral("IPTC:Keywords"), QStringLiteral("IPTC:By-line"), QStringLiteral("IPTC:Urgency"),
                           QStringLiteral("Photoshop:XResolution"), QStringLiteral("Photoshop:WriterName"),
                           QStringLiteral("Photoshop:SlicesGroupName")};
    const OutsideChecks::Report before = OutsideChecks::exiftool({path}, judged + kept).first();

    IPTC::writeEmbedded({{captionId, IPTC::Value(captionValue)}}, path, std::nullopt);

    const OutsideChecks::Report after = OutsideChecks::exiftool({path}, judged + kept).first();
    EXPECT_EQ(newWarnings(before, after), QStringList());
    EXPECT_EQ(after.values.value(QStringLiteral("IPTC:Caption-Abstract")), captionValue);
    EXPECT_EQ(after.values.value(QStringLiteral("Photoshop:IPTCDigest")), after.values.value(QStringLiteral("File:CurrentIPTCDigest")));
    // The expected values come from the sample itself, and the tag's name is printed as a mismatch
    // would not tell which one it was.
    for (const QString &tag : kept)
        EXPECT_EQ(after.values.value(tag), before.values.value(tag)) << qPrintable(tag);
    EXPECT_EQ(exiv2(path, QStringLiteral("Iptc.Application2.Caption")), captionValue);
}

TEST(LegacyIptcPhotoshop, AnIptcEditReachesTheBlockTheDigestAndTheExifTexts)
{
    QTemporaryDir dir;
    const QString path = ImageFiles::copySample(QStringLiteral("Photoshop.psd"), dir.path());
    // A headline added to the block alone, in Windows-1252, as an older program leaves it.
    ASSERT_TRUE(ImageFiles::exiftoolWrite({QStringLiteral("-charset"), QStringLiteral("iptc=cp1252"), QStringLiteral("-IPTC:Headline=") + headlineValue}, path));
    const QStringList more{QStringLiteral("IPTC:By-line"), QStringLiteral("IPTC:CopyrightNotice"), QStringLiteral("IPTC:Writer-Editor"),
                           QStringLiteral("IFD0:ImageDescription"), QStringLiteral("IFD0:Artist"), QStringLiteral("IFD0:Copyright"),
                           QStringLiteral("IFD0:Software")};
    const OutsideChecks::Report before = OutsideChecks::exiftool({path}, judged + more).first();
    const QByteArray old = TestFiles::contents(path);
    // Taken before the edit, to compare the decoded picture afterwards as well as the raw bytes.
    const QImage picture = PSD::mergedPicture(path, 0);
    ASSERT_EQ(IPTC::readEmbedded(path).value(headlineId), headlineValue) << "the block's values are read with the packet's";
    const QString newCaption = QStringLiteral("Erster Tanz – “Anna & Ben”");
    const QStringList creators{QStringLiteral("Zoë Adams"), QStringLiteral("Ben Obi")};
    const QString rights = QStringLiteral("© 2026 Zoë Adams");

    IPTC::writeEmbedded({{captionId, IPTC::Value(newCaption)},
                         {keywordsId, IPTC::Value::fromItems(keywordValues)},
                         {QStringLiteral("Creator/Photographer"), IPTC::Value::fromItems(creators)},
                         {QStringLiteral("Copyright"), IPTC::Value(rights)}},
                        path, std::nullopt);

    const OutsideChecks::Report after = OutsideChecks::exiftool({path}, judged + more).first();
    EXPECT_EQ(newWarnings(before, after), QStringList());
    const auto value = [&](const char *tag) { return after.values.value(QLatin1String(tag)); };
    EXPECT_EQ(value("IPTC:Caption-Abstract"), newCaption);
    EXPECT_EQ(value("IPTC:Keywords"), keywordValues.join(QStringLiteral(", ")));
    EXPECT_EQ(value("IPTC:By-line"), creators.join(QStringLiteral(", ")));
    EXPECT_EQ(value("IPTC:CopyrightNotice"), rights);
    // The headline was not edited and existed only in the block. It has to stay there and, a few
    // lines on, turn up in XMP too: unlike a rating write, an IPTC edit brings the block's own
    // values into the packet.
    EXPECT_EQ(value("IPTC:Headline"), headlineValue);
    EXPECT_EQ(value("IPTC:Writer-Editor"), QStringLiteral("Me too"));
    EXPECT_EQ(value("Photoshop:IPTCDigest"), value("File:CurrentIPTCDigest"));
    // A digest that equals the one from before would mean that the block was not rewritten, or
    // that the digest was never renewed.
    EXPECT_NE(value("Photoshop:IPTCDigest"), before.values.value(QStringLiteral("Photoshop:IPTCDigest")));
    EXPECT_EQ(value("XMP-dc:Description"), newCaption);
    EXPECT_EQ(value("XMP-dc:Subject"), keywordValues.join(QStringLiteral(", ")));
    EXPECT_EQ(value("XMP-photoshop:Headline"), headlineValue);
    EXPECT_EQ(value("IFD0:ImageDescription"), newCaption);
    EXPECT_EQ(value("IFD0:Artist"), creators.join(QStringLiteral("; ")));
    EXPECT_EQ(value("IFD0:Copyright"), rights);
    // An Exif text that belongs to none of the edited fields, so it must not change.
    EXPECT_EQ(value("IFD0:Software"), QStringLiteral("Adobe Photoshop 7.0"));

    EXPECT_EQ(exiv2(path, QStringLiteral("Iptc.Application2.Caption")), newCaption);
    EXPECT_EQ(exiv2(path, QStringLiteral("Iptc.Application2.Headline")), headlineValue);
    EXPECT_EQ(exiv2(path, QStringLiteral("Iptc.Application2.Keywords")), keywordValues.join(QLatin1Char('\n')));
    EXPECT_EQ(exiv2(path, QStringLiteral("Exif.Image.ImageDescription")), newCaption);
    EXPECT_EQ(exiv2(path, QStringLiteral("Xmp.dc.description")), QStringLiteral("lang=\"x-default\" ") + newCaption);

    EXPECT_EQ(IPTC::readEmbedded(path).value(captionId), newCaption);
    EXPECT_EQ(PSD::mergedPicture(path, 0), picture);
    // Compared from the end of the resources on, because the resources themselves may change in
    // length and move what follows.
    EXPECT_EQ(afterResources(TestFiles::contents(path)), afterResources(old)) << "layers and pictures as they were";
}

TEST(LegacyIptcHeif, AnIptcEditKeepsTheExifTextsInStep)
{
    QTemporaryDir dir;
    TiffIfd ifd0;
    ifd0.setAscii(0x010F, QStringLiteral("OLYMPUS CORPORATION"));
    ifd0.setAscii(0x0110, QStringLiteral("E-M1"));
    ifd0.setAscii(0x010E, QStringLiteral("OLYMPUS DIGITAL CAMERA"));
    ifd0.setAscii(0x013B, QStringLiteral("old"));
    ifd0.setAscii(0x8298, QStringLiteral("old"));
    // The directory is laid out for offset 8, right behind the eight-byte TIFF header. Offsets in
    // Exif count from that header and not from the six-byte signature before it.
    const QByteArray exif = QByteArrayLiteral("Exif\x00\x00") + TiffIfd::header() + ifd0.bytes(8, 0);
    const QString path = Fixtures::writeHeic(dir.path(), QStringLiteral("IMG_1.HEIC"), {.exif = exif, .xmp = Fixtures::xmpPacket({.rating = 3})});
    const QStringList texts{QStringLiteral("IFD0:ImageDescription"), QStringLiteral("IFD0:Artist"), QStringLiteral("IFD0:Copyright"),
                            QStringLiteral("IFD0:Model"), QStringLiteral("XMP-xmp:Rating")};
    const OutsideChecks::Report before = OutsideChecks::exiftool({path}, judged + texts).first();
    const QImage picture = OutsideChecks::pixels(path);
    const QString newCaption = QStringLiteral("Erster Tanz – “Anna & Ben”");
    const QStringList creators{QStringLiteral("Zoë Adams"), QStringLiteral("Ben Obi")};
    const QString rights = QStringLiteral("© 2026 Zoë Adams");

    IPTC::writeEmbedded({{captionId, IPTC::Value(newCaption)},
                         {QStringLiteral("Creator/Photographer"), IPTC::Value::fromItems(creators)},
                         {QStringLiteral("Copyright"), IPTC::Value(rights)}},
                        path, std::nullopt);

    const OutsideChecks::Report after = OutsideChecks::exiftool({path}, judged + texts).first();
    EXPECT_EQ(newWarnings(before, after), QStringList());
    const auto value = [&](const char *tag) { return after.values.value(QLatin1String(tag)); };
    EXPECT_EQ(value("IFD0:ImageDescription"), newCaption);
    EXPECT_EQ(value("IFD0:Artist"), creators.join(QStringLiteral("; ")));
    EXPECT_EQ(value("IFD0:Copyright"), rights);
    // Model and rating stand for what the edit was not asked to change, one in Exif and one in
    // XMP.
    EXPECT_EQ(value("IFD0:Model"), QStringLiteral("E-M1"));
    EXPECT_EQ(value("XMP-dc:Description"), newCaption);
    EXPECT_EQ(value("XMP-xmp:Rating"), QStringLiteral("3"));
    // Exiv2 0.27 finds no Exif or XMP in HEIF files, this one's before the edit included
    // (nor in ExifTool's): it can only say that it still opens the file.
    EXPECT_TRUE(OutsideChecks::exiv2Reads(path));
    // The decoded picture has to be the same, which also shows that the image data is still found
    // if the metadata grew and moved it.
    EXPECT_EQ(OutsideChecks::pixels(path), picture);
}

// A block spread over three APP13 segments, one of them empty, in three IPTC resources:
// By-line in the first, whose data the writer padded with zero bytes, none in the second,
// Credit in the third. The segments cut the first resource's data, so that Exiv2, which
// stops at the first complete run of resources, reads on to the last.
TEST(LegacyIptcSplit, ABlockOverSeveralSegmentsIsReadAndKeptInStep)
{
    QTemporaryDir dir;
    const QString path = Fixtures::writeJpeg(dir.path(), QStringLiteral("IMG_1.JPG"));
    const auto iptc = [](const QByteArray &data) { return PhotoshopResources::Resource{PhotoshopResources::iptcId, QByteArray(2, '\0'), data}; };
    // Each resource begins with 12 bytes: `8BIM`, a two-byte number, two bytes of empty name and a
    // four-byte size. The first one's data is a 7-byte and a 14-byte dataset plus the two zero
    // bytes, 23 in all, so a pad byte follows.
    const QByteArray resources = PhotoshopResources::serialized(
        {iptc(IptcIim::serialized({{2, 0, QByteArray("\x00\x04", 2)}, {2, 80, "Zoe Adams"}}) + QByteArray(2, '\0')), iptc({}),
         iptc(IptcIim::serialized({{2, 110, "Studio North"}}))});
    const auto segment = [](const QByteArray &part) {
        return JpegSegments::segment(JpegSegments::APP13, PhotoshopResources::signature.toByteArray() + part);
    };
    // The cut at 24 falls 12 bytes into the first resource's 23 bytes of data. A reader has to
    // join the segments' contents before it parses the resources; the empty segment between them
    // adds only its signature.
    TestFiles::put(path, withSegments(TestFiles::contents(path), segment(resources.first(24)) + segment({}) + segment(resources.sliced(24))));
    const QStringList tags{QStringLiteral("IPTC:By-line"), QStringLiteral("IPTC:Credit"), QStringLiteral("Photoshop:IPTCDigest"),
                           QStringLiteral("File:CurrentIPTCDigest")};
    const auto read = [&] {
        const OutsideChecks::Report report = OutsideChecks::exiftool({path}, tags).first();
        QStringList values;
        // ExifTool numbers the groups by block, so Credit is found under IPTC3 and is empty under
        // the plain name. That third value is what proves that the later resource was reached.
        for (const char *tag : {"IPTC:By-line", "IPTC:Credit", "IPTC3:Credit"})
            values.append(report.values.value(QLatin1String(tag)));
        return values;
    };
    ASSERT_EQ(read(), QStringList({"Zoe Adams", "", "Studio North"})) << "the fixture as ExifTool reads it";
    ASSERT_EQ(exiv2(path, QStringLiteral("Iptc.Application2.Credit")), QStringLiteral("Studio North")) << "the fixture as Exiv2 reads it";

    EXPECT_EQ(IPTC::readEmbedded(path).value(QStringLiteral("Creator/Photographer")), QStringLiteral("Zoe Adams"));
    EXPECT_EQ(IPTC::readEmbedded(path).value(QStringLiteral("Credit")), QStringLiteral("Studio North"));

    // Only Credit is edited, the field in the last resource. By-line, from the first, must still
    // be there afterwards.
    IPTC::writeEmbedded({{QStringLiteral("Credit"), IPTC::Value(QStringLiteral("Atelier Sud"))}}, path, std::nullopt);

    const OutsideChecks::Report after = OutsideChecks::exiftool({path}, tags + QStringList{QStringLiteral("XMP-photoshop:Credit")}).first();
    // Credit is now found under the plain group name, where the fixture had none: a reader that
    // looks only at the first block gets the new value too.
    EXPECT_EQ(after.values.value(QStringLiteral("IPTC:Credit")), QStringLiteral("Atelier Sud"));
    EXPECT_EQ(after.values.value(QStringLiteral("IPTC:By-line")), QStringLiteral("Zoe Adams"));
    EXPECT_EQ(after.values.value(QStringLiteral("XMP-photoshop:Credit")), QStringLiteral("Atelier Sud"));
    EXPECT_EQ(after.values.value(QStringLiteral("Photoshop:IPTCDigest")), after.values.value(QStringLiteral("File:CurrentIPTCDigest")));
    EXPECT_EQ(exiv2(path, QStringLiteral("Iptc.Application2.Credit")), QStringLiteral("Atelier Sud"));
    EXPECT_EQ(exiv2(path, QStringLiteral("Iptc.Application2.Byline")), QStringLiteral("Zoe Adams"));
    EXPECT_EQ(exiv2(path, QStringLiteral("Xmp.photoshop.Credit")), QStringLiteral("Atelier Sud"));
    EXPECT_EQ(IPTC::readEmbedded(path).value(QStringLiteral("Credit")), QStringLiteral("Atelier Sud"));
}

namespace {

// Lowest byte first, so 0x1234 in 2 bytes gives 34 12. Bytes above the count asked for are
// dropped, so the value has to fit.
QByteArray littleEndian(quint32 value, int bytes)
{
    QByteArray out;
    for (int i = 0; i < bytes; ++i)
        out += char(value >> (8 * i));
    return out;
}

// A JPEG of noise large enough that a reader of its segments alone stops far before a
// trailer after it; its bytes, the file at `path` holding them.
QByteArray noiseJpeg(const QString &path)
{
    QImage noise(640, 480, QImage::Format_RGB32);
    // A fixed seed gives the same pixels on each run, so the file doesn't change from one run to
    // the next.
    QRandomGenerator random(7);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, random.generate() | 0xFF000000);
    EXPECT_TRUE(noise.save(path, "JPEG", 95));
    const QByteArray file = TestFiles::contents(path);
    // Noise hardly compresses, and 300 * 1024 bytes is one byte for each of the 640 * 480 pixels.
    // The size is checked because a small file would no longer test what the fixture is for.
    EXPECT_GT(file.size(), 300 * 1024);
    return file;
}

// Shared by both hand-made trailers: record version, city, headline and caption. The city and
// caption expected in `trailerFiles` repeat these texts and have to change with them.
const QByteArray handMadeIim = IptcIim::serialized({{2, 0, QByteArray("\x00\x04", 2)}, {2, 90, "Kiel"}, {2, 105, "Trauung"},
                                                    {2, 120, "Kirche am Meer"}});

// A JPEG with a little-endian AFCP trailer made by hand: a text entry, then the IIM block.
QString withLittleEndianTrailer(const QString &folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("IMG_3.JPG"));
    const QByteArray file = noiseJpeg(path);
    const QByteArray text("sent by the picture desk");
    const QByteArray &iim = handMadeIim;
    // The trailer's offsets count from the start of the file, so they depend on the length of the
    // JPEG in front. An edit that changes that length has to move them.
    const auto start = quint32(file.size());
    // The header takes 12 bytes and each of the two entries 12 more, so the data begins at `start`
    // + 36. The text is 24 bytes long, which puts the IIM block at `start` + 60.
    const quint32 data = start + 12 + 2 * 12;
    QByteArray trailer = "AXS*" + littleEndian(1, 2) + littleEndian(2, 2) + QByteArray(4, '\0');
    trailer += "TEXT" + littleEndian(quint32(text.size()), 4) + littleEndian(data, 4);
    trailer += "IPTC" + littleEndian(quint32(iim.size()), 4) + littleEndian(data + quint32(text.size()), 4);
    // The closing 12 bytes name the trailer's start, so a reader can find it from the end of the
    // file without walking the JPEG.
    trailer += text + iim + "AXS*" + littleEndian(start, 4) + QByteArray(4, '\0');
    TestFiles::put(path, file + trailer);
    return path;
}

// The record's description comes after its data: two bytes of tag, four of size and four of a
// fixed mark, the numbers big-endian. The size takes in these 10 bytes, so 48 bytes of data state
// 58. A reader goes backwards from the end of the file, one record at a time.
QByteArray fotoStationRecord(quint16 tag, const QByteArray &data)
{
    return data + char(tag >> 8) + char(tag) + BigEndian::be32(quint32(data.size() + 10)) + QByteArray("\xA1\xB2\xC3\xD4", 4);
}

// A JPEG with a FotoStation trailer made by hand, as the archive program lays it out: the
// IIM block, then its crop and rotation record.
QString withFotoStationTrailer(const QString &folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("IMG_4.JPG"));
    const QByteArray file = noiseJpeg(path);
    // The records state sizes and no positions, so this trailer stays valid when the JPEG in front
    // of it changes its length.
    TestFiles::put(path, file + fotoStationRecord(1, handMadeIim) + fotoStationRecord(2, QByteArray(48, '\x11')));
    return path;
}

// The trailer's entries in their order, whichever kind it is: each its tag and, but for
// the IIM block, its data.
QList<std::pair<QByteArray, QByteArray>> trailerEntries(const QByteArray &file)
{
    // Offsets are left out because an edit may move them, and the IIM block's data because the
    // edit rewrites it. What remains, the order, the tags and the other data, has to be equal
    // before and after.
    QList<std::pair<QByteArray, QByteArray>> entries;
    if (const auto afcp = AfcpTrailer::find(file))
        for (const AfcpTrailer::Entry &entry : afcp->entries)
            entries.append({entry.tag.toByteArray(), entry.tag == AfcpTrailer::iptcTag ? QByteArray() : file.sliced(entry.offset, entry.size)});
    if (const auto fotoStation = FotoStationTrailer::find(file))
        for (const FotoStationTrailer::Entry &record : fotoStation->entries)
            entries.append({QByteArray::number(record.tag),
                            record.tag == FotoStationTrailer::iptcTag ? QByteArray() : file.sliced(record.offset, record.size)});
    return entries;
}

// The files with an IIM block in an AFCP or FotoStation trailer after the image data.
// ExifTool reads such a trailer and keeps it in step, but never adds one: its own samples,
// the AFCP one once ExifTool wrote a value into an APP13 block beside it, and one of each
// made by hand.
struct TrailerFile
{
    const char *name;
    // Creates the file in the folder and returns its path, so a test can run on a fresh copy.
    std::function<QString(const QString &folder)> make;
    QString caption;
    QString city;
    bool app13 = false;
};

const TrailerFile trailerFiles[] = {
    {"CameraSample", [](const QString &folder) { return ImageFiles::copySample(QStringLiteral("AFCP.jpg"), folder); },
     QStringLiteral("ExifTool AFCP test"), QStringLiteral("city")},
    {"SampleWithApp13",
     [](const QString &folder) {
         // The added block holds nothing but a credit. The caption and the city therefore still
         // have to come from the trailer, though a standard block exists.
         const QString path = ImageFiles::copySample(QStringLiteral("AFCP.jpg"), folder);
         EXPECT_TRUE(ImageFiles::exiftoolWrite({QStringLiteral("-IPTC:Credit=Studio North")}, path));
         return path;
     },
     QStringLiteral("ExifTool AFCP test"), QStringLiteral("city"), true},
    {"LittleEndianByHand", withLittleEndianTrailer, QStringLiteral("Kirche am Meer"), QStringLiteral("Kiel")},
    {"FotoStationSample", [](const QString &folder) { return ImageFiles::copySample(QStringLiteral("FotoStation.jpg"), folder); },
     QStringLiteral("Caption *** Local Caption *** Local Caption"), QString()},
    {"FotoStationByHand", withFotoStationTrailer, QStringLiteral("Kirche am Meer"), QStringLiteral("Kiel")},
};

// The values ExifTool reads of one tag in every IPTC block of the file, by group.
QMap<QString, QString> inEveryBlock(const OutsideChecks::Report &report, const QString &tag)
{
    // The key of the result is the group, so `IPTC2:City` is entered under `IPTC2`. The colon in
    // the comparison makes the whole tag name match, not just the end of a longer one.
    QMap<QString, QString> found;
    for (auto it = report.values.cbegin(); it != report.values.cend(); ++it)
        if (it.key().startsWith(QLatin1String("IPTC")) && it.key().endsWith(QLatin1Char(':') + tag))
            found.insert(it.key().section(QLatin1Char(':'), 0, 0), it.value());
    return found;
}

} // namespace

TEST(LegacyIptcTrailer, FillsTheFieldsTheStandardBlockLacks)
{
    for (const TrailerFile &file : trailerFiles) {
        SCOPED_TRACE(file.name);
        QTemporaryDir dir;
        const QString path = file.make(dir.path());
        const OutsideChecks::Report fixture = OutsideChecks::exiftool(QStringList{path}, QStringList{QStringLiteral("IPTC:all")}).first();
        // ExifTool lists the trailer's block under IPTC2 even where the file has no standard
        // block, so the same name serves for all of these files.
        ASSERT_EQ(fixture.values.value(QStringLiteral("IPTC2:Caption-Abstract")), file.caption) << "the fixture as ExifTool reads it";
        ASSERT_FALSE(fixture.values.contains(QStringLiteral("IPTC:Caption-Abstract")));
        ASSERT_EQ(fixture.values.contains(QStringLiteral("IPTC:Credit")), file.app13) << "the standard block beside it";

        const IPTC::Values values = IPTC::readEmbedded(path);

        EXPECT_EQ(values.value(captionId), file.caption);
        // For the file without a city, a missing key and an empty value both pass here.
        EXPECT_EQ(values.value(QStringLiteral("City")), file.city);
    }
}

TEST(LegacyIptcTrailer, AnIptcEditKeepsItInStepAndLeavesTheImageAlone)
{
    const QString newCaption = QStringLiteral("Erster Tanz – “Anna & Ben”");
    const QStringList tags{QStringLiteral("IPTC:all"), QStringLiteral("XMP-dc:Description"), QStringLiteral("AFCP:all"),
                           QStringLiteral("FotoStation:all")};
    for (const TrailerFile &file : trailerFiles) {
        SCOPED_TRACE(file.name);
        QTemporaryDir dir;
        const QString path = file.make(dir.path());
        const OutsideChecks::Report before = OutsideChecks::exiftool({path}, tags).first();
        ASSERT_EQ(before.values.value(QStringLiteral("IPTC2:City")), file.city) << "the fixture as ExifTool reads it";
        // The compressed image data, the decoded picture and the whole file are kept from before
        // the edit, for the comparisons at the end.
        const QByteArray scan = OutsideChecks::jpegScan(path);
        const QImage picture = OutsideChecks::pixels(path);
        const QByteArray original = TestFiles::contents(path);

        // Changes one field and removes another, and both have to reach the block in the trailer.
        // The city is left alone and has to stay.
        IPTC::writeEmbedded({{captionId, IPTC::Value(newCaption)}, {headlineId, std::nullopt}}, path, std::nullopt);

        const OutsideChecks::Report after = OutsideChecks::exiftool({path}, tags).first();
        EXPECT_EQ(newWarnings(before, after), QStringList());
        const QMap<QString, QString> captions = inEveryBlock(after, QStringLiteral("Caption-Abstract"));
        EXPECT_EQ(captions.value(QStringLiteral("IPTC2")), newCaption) << "the trailer's block";
        // As a set, equal captions fall together into one element. A block that still had the old
        // caption would add a second one, whichever group it is in.
        EXPECT_EQ(QSet<QString>(captions.cbegin(), captions.cend()), QSet<QString>{newCaption}) << "no block keeps the old caption";
        // An empty map means that the headline is gone from the trailer as well as from a standard
        // block, if there is one.
        EXPECT_EQ(inEveryBlock(after, QStringLiteral("Headline")), (QMap<QString, QString>()));
        EXPECT_EQ(after.values.value(QStringLiteral("IPTC2:City")), file.city);
        EXPECT_EQ(after.values.value(QStringLiteral("XMP-dc:Description")), newCaption);
        EXPECT_EQ(IPTC::readEmbedded(path).value(captionId), newCaption);

        EXPECT_EQ(OutsideChecks::jpegScan(path), scan);
        EXPECT_EQ(OutsideChecks::pixels(path), picture);
        EXPECT_TRUE(OutsideChecks::exiv2Reads(path));
        // Two empty lists would be equal too, so the comparison below counts only if the trailer
        // was found and has an entry beside the IIM block.
        ASSERT_GE(trailerEntries(original).size(), 2);
        EXPECT_EQ(trailerEntries(TestFiles::contents(path)), trailerEntries(original)) << "the trailer's other entries";
    }
}

// The case's name becomes the last part of the test's name, as in
// `Files/LegacyIptc.IsReadInItsOwnEncoding/WithDigest`, so a failure names its file and a single
// case can be picked by filter.
INSTANTIATE_TEST_SUITE_P(Files, LegacyIptc, testing::ValuesIn(cases), [](const auto &info) { return std::string(info.param.name); });
