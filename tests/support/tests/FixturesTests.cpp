/*
 * Checks the fixture writers by running the exiv2 command on their output and comparing the tags
 * it prints. Each test fills a fields structure, writes a file into the fixture's temporary
 * folder, and reads it back through tags(), with QImage decoding the pixels where those matter.
 * Where exiv2 gives no answer to a version query, the tests are skipped rather than failed.
 */
#include "tests/support/Fixtures.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Every fixture is read back by exiv2, an independent reader, so a reader under test that
// disagrees with a fixture is wrong, not the fixture.

namespace {

// A command that can't start or runs past 30 seconds gives an empty string, the same as one that
// prints nothing. The exit code isn't looked at, so callers judge by the output alone.
QString exiv2(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("exiv2"), arguments);
    if (!process.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// `exiv2 -pa` prints one "key type count value" line per tag, values interpreted.
QMap<QString, QString> tags(const QString &path)
{
    // For "Exif.Image.Make Ascii 18 NIKON CORPORATION" the first group takes the key and the
    // second everything after the count, so values may contain spaces. Lines of another shape are
    // dropped, and a repeated key keeps its last value.
    static const QRegularExpression line(QStringLiteral("^(\\S+)\\s+\\S+\\s+\\d+\\s+(.*)$"));
    QMap<QString, QString> result;
    for (const QString &text : exiv2({"-pa", path}).split('\n')) {
        const QRegularExpressionMatch match = line.match(text);
        if (match.hasMatch())
            result.insert(match.captured(1), match.captured(2).trimmed());
    }
    return result;
}

// JPEG coding shifts colours slightly, so each channel may be off by up to 8. The null check comes
// first because a null image has no centre pixel to read.
void expectColour(const QImage &image, const QColor &colour)
{
    ASSERT_FALSE(image.isNull());
    const QColor centre = image.pixelColor(image.width() / 2, image.height() / 2);
    EXPECT_NEAR(centre.red(), colour.red(), 8);
    EXPECT_NEAR(centre.green(), colour.green(), 8);
    EXPECT_NEAR(centre.blue(), colour.blue(), 8);
}

// Only the expected keys are compared, so extra tags in the file pass. A missing key reads as an
// empty string and fails against a non-empty value.
void expectTags(const QMap<QString, QString> &actual, const QMap<QString, QString> &expected)
{
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        EXPECT_EQ(actual.value(it.key()), it.value()) << it.key().toStdString();
}

class FixturesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Skipping in SetUp() also keeps the test body from running.
        if (exiv2({"--version"}).isEmpty())
            GTEST_SKIP() << "the exiv2 command is not installed";
    }
    // googletest builds a new fixture object for each test, so file names can't clash between
    // tests.
    QTemporaryDir dir;
};

} // namespace

TEST_F(FixturesTest, JpegCarriesTheExifACameraWrites)
{
    Fixtures::JpegFields fields;
    fields.make = "NIKON CORPORATION";
    fields.model = "NIKON Z 9";
    fields.dateTimeOriginal = "2024:06:15 14:30:05";
    fields.subSecTimeOriginal = "120";
    fields.offsetTimeOriginal = "+02:00";
    // exiv2 prints this value in words, which is why the expected text below is "right, top" and
    // not 6.
    fields.orientation = 6;
    fields.rating = 4;
    const QString path = Fixtures::writeJpeg(dir.path(), "DSC_0001.JPG", fields);

    expectTags(tags(path), {
        {"Exif.Image.Make", "NIKON CORPORATION"},
        {"Exif.Image.Model", "NIKON Z 9"},
        {"Exif.Image.Orientation", "right, top"},
        {"Exif.Image.Rating", "4"},
        {"Exif.Photo.DateTimeOriginal", "2024:06:15 14:30:05"},
        {"Exif.Photo.SubSecTimeOriginal", "120"},
        {"Exif.Photo.OffsetTimeOriginal", "+02:00"},
        {"Exif.Thumbnail.Compression", "JPEG (old-style)"},
    });
    // QImage loads the pixels as stored without applying the orientation, so the size must equal
    // the one asked for even with orientation 6.
    const QImage image(path);
    EXPECT_EQ(image.size(), fields.size);
    expectColour(image, fields.colour);
}

TEST_F(FixturesTest, JpegPreviewIsARealSmallerJpeg)
{
    Fixtures::JpegFields fields;
    fields.size = QSize(160, 120);
    fields.previewSize = QSize(40, 30);
    const QString path = Fixtures::writeJpeg(dir.path(), "IMG_0001.JPG", fields);

    EXPECT_TRUE(exiv2({"-pp", path}).startsWith("Preview 1: image/jpeg, 40x30 pixels"));
    // This writes the first preview beside the picture, under the picture's base name with
    // "-preview1" added. The output is ignored: if extraction fails, the image below is null and
    // its size check fails.
    exiv2({"-f", "-ep1", "-l", dir.path(), path});
    const QImage preview(dir.filePath("IMG_0001-preview1.jpg"));
    EXPECT_EQ(preview.size(), QSize(40, 30));
    expectColour(preview, fields.previewColour);
}

TEST_F(FixturesTest, OptionalPartsAreLeftOut)
{
    Fixtures::JpegFields fields;
    fields.make.clear();
    fields.subSecTimeOriginal.clear();
    fields.orientation = 0;
    // A default QSize is invalid, with -1 for both sides, and here it stands for no preview at
    // all.
    fields.previewSize = QSize();
    const QMap<QString, QString> found = tags(Fixtures::writeJpeg(dir.path(), "bare.jpg", fields));
    // The model keeps its default, so finding it proves that exiv2 read the file. Without this, an
    // empty result would satisfy all the absence checks below.
    EXPECT_EQ(found.value("Exif.Image.Model"), "Canon EOS R5");
    for (const char *absent : {"Exif.Image.Make", "Exif.Image.Orientation", "Exif.Image.Rating",
                               "Exif.Photo.SubSecTimeOriginal", "Exif.Thumbnail.Compression"})
        EXPECT_FALSE(found.contains(absent)) << absent;
    EXPECT_TRUE(exiv2({"-pp", dir.filePath("bare.jpg")}).trimmed().isEmpty());
}

TEST_F(FixturesTest, JpegWithXmpAndSidecarCarryTheFields)
{
    Fixtures::XmpFields fields;
    fields.rating = 3;
    fields.label = "Red";
    fields.title = "First dance";
    // The "&" and "<" must be escaped in the XMP's XML, so this text shows whether the writer does
    // it.
    fields.description = "Anna & Ben <3";
    fields.creators = {"Jo Smith", "Second Shooter"};
    fields.keywords = {"wedding", "dance"};
    fields.dateCreated = "2024-06-15T14:30:05";
    fields.properties = {{"photoshop:Headline", "Reception"}, {"Iptc4xmpCore:Location", "Old Mill"}};
    // The keys follow exiv2's naming: the Iptc4xmpCore prefix appears as "iptc", list items are
    // joined with a comma, and titles and descriptions carry their language.
    const QMap<QString, QString> expected = {
        {"Xmp.xmp.Rating", "3"},
        {"Xmp.xmp.Label", "Red"},
        {"Xmp.dc.title", "lang=\"x-default\" First dance"},
        {"Xmp.dc.description", "lang=\"x-default\" Anna & Ben <3"},
        {"Xmp.dc.creator", "Jo Smith, Second Shooter"},
        {"Xmp.dc.subject", "wedding, dance"},
        {"Xmp.photoshop.DateCreated", "2024-06-15T14:30:05"},
        {"Xmp.photoshop.Headline", "Reception"},
        {"Xmp.iptc.Location", "Old Mill"},
    };

    const QString jpeg = Fixtures::writeJpegWithXmp(dir.path(), "xmp.jpg", fields);
    const QMap<QString, QString> inJpeg = tags(jpeg);
    expectTags(inJpeg, expected);
    // With no Exif make present, the values above can only have come from the XMP packet.
    EXPECT_FALSE(inJpeg.contains("Exif.Image.Make"));
    EXPECT_FALSE(QImage(jpeg).isNull());

    const QString sidecar = Fixtures::writeSidecar(dir.path(), "IMG_0001.xmp", fields);
    EXPECT_EQ(sidecar, dir.filePath("IMG_0001.xmp"));
    expectTags(tags(sidecar), expected);
}

TEST_F(FixturesTest, TiffIsReadableWithItsTags)
{
    Fixtures::TiffFields fields;
    fields.orientation = 8;
    // The rating is set only in this packet, so reading it back shows that the TIFF carries its
    // XMP as well as its own tags.
    fields.xmp = Fixtures::xmpPacket({.rating = 2});
    const QString path = Fixtures::writeTiff(dir.path(), "scan.tif", fields);

    expectTags(tags(path), {
        {"Exif.Image.Make", "Nikon"},
        {"Exif.Image.Model", "NIKON Z 8"},
        {"Exif.Image.DateTime", "2024:06:15 14:30:05"},
        {"Exif.Image.Orientation", "left, bottom"},
        {"Xmp.xmp.Rating", "2"},
    });
    const QImage image(path);
    EXPECT_EQ(image.size(), fields.size);
    expectColour(image, fields.colour);
}

TEST_F(FixturesTest, UnknownXmpPrefixIsRefused)
{
    // Refusing the prefix with an exception makes a mistyped property name stop a test at once,
    // where it might otherwise go unnoticed.
    EXPECT_THROW(Fixtures::xmpPacket({.properties = {{"nope:Thing", "x"}}}), std::invalid_argument);
}
