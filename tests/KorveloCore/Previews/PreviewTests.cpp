#include "KorveloCore/Previews/Preview.h"

#include "KorveloCore/Imaging/ImageSource.h"

#include "tests/support/ImageFiles.h"
#include "tests/support/Fixtures.h"

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

QImage filled(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

using ImageFiles::isGreen;

// A red JPEG of `size` whose Exif thumbnail is a green picture of `thumbnail`.
QString withThumbnail(const QTemporaryDir &dir, const QString &name, QSize size, QSize thumbnail)
{
    Fixtures::JpegFields fields;
    fields.size = size;
    fields.colour = Qt::red;
    fields.previewSize = thumbnail;
    fields.previewColour = Qt::green;
    return Fixtures::writeJpeg(dir.path(), name, fields);
}

int longSide(const QImage &image)
{
    return std::max(image.width(), image.height());
}

} // namespace

TEST(Preview, SmallEmbeddedThumbnailIsNotEnough)
{
    QTemporaryDir dir;
    const QImage picture = Preview::load(withThumbnail(dir, "a.jpg", QSize(1200, 800), QSize(160, 107)), 1000);
    EXPECT_EQ(picture.size(), QSize(1000, 667));
    EXPECT_FALSE(isGreen(picture));
}

TEST(Preview, ThumbnailOfNineTenthsServes)
{
    QTemporaryDir dir;
    const QImage picture = Preview::load(withThumbnail(dir, "b.jpg", QSize(1200, 800), QSize(900, 600)), 1000);
    EXPECT_EQ(picture.size(), QSize(900, 600));
    EXPECT_TRUE(isGreen(picture));
}

TEST(Preview, WantedSizeIsNeverMoreThanTheImage)
{
    QTemporaryDir dir;
    // An 800-pixel image asked at 2000 wants 800 and takes a thumbnail of 720 or more.
    const QImage enough = Preview::load(withThumbnail(dir, "c.jpg", QSize(800, 533), QSize(720, 480)), 2000);
    EXPECT_EQ(longSide(enough), 720);
    EXPECT_TRUE(isGreen(enough));
    const QImage tooSmall = Preview::load(withThumbnail(dir, "d.jpg", QSize(800, 533), QSize(700, 466)), 2000);
    EXPECT_EQ(tooSmall.size(), QSize(800, 533));
    EXPECT_FALSE(isGreen(tooSmall));
    // No size at all: the whole image.
    EXPECT_EQ(Preview::load(withThumbnail(dir, "e.jpg", QSize(300, 200), QSize(160, 107)), std::nullopt).size(),
              QSize(300, 200));
}

// A phone's HEIF thumbnail item serves cells whose size it reaches nine tenths of (the
// picture's left half is in the thumbnail's colour); larger cells decode the image.
TEST(Preview, HeifThumbnailItemServesSmallCells)
{
    QTemporaryDir dir;
    const QString path = Fixtures::writeHeic(dir.path(), "phone.heic",
                                             {.size = QSize(640, 480), .colour = Qt::red, .thumbnail = QSize(320, 240),
                                              .thumbnailColour = Qt::green});
    const auto leftIsGreen = [](const QImage &image) {
        const QColor c = ImageFiles::colourAt(image, 0.25, 0.5);
        return c.green() > 200 && c.red() < 60 && c.blue() < 60;
    };
    const QImage small = Preview::load(path, 356);
    EXPECT_EQ(small.size(), QSize(320, 240));
    EXPECT_TRUE(leftIsGreen(small));
    const QImage large = Preview::load(path, 357);
    EXPECT_EQ(large.size(), QSize(357, 268));
    EXPECT_FALSE(leftIsGreen(large));
}

// A contact sheet's cell takes the thumbnail item down to half its size, since the sheet
// enlarges it by less than two; below that the image is decoded. Other callers keep the
// nine-tenths rule above.
TEST(Preview, HeifThumbnailItemOfHalfTheSizeServesTheSheet)
{
    QTemporaryDir dir;
    const QString path = Fixtures::writeHeic(dir.path(), "phone.heic",
                                             {.size = QSize(1280, 960), .colour = Qt::red, .thumbnail = QSize(320, 240),
                                              .thumbnailColour = Qt::green});
    const auto leftIsGreen = [](const QImage &image) {
        const QColor c = ImageFiles::colourAt(image, 0.25, 0.5);
        return c.green() > 200 && c.red() < 60 && c.blue() < 60;
    };
    const struct
    {
        const char *name;
        int asked;
        bool thumbnail;
        QSize shown;
        bool fromItem;
    } rows[] = {
        {"sheet, twice the item", 640, true, QSize(320, 240), true},
        {"sheet, past twice the item", 641, true, QSize(641, 481), false},
        {"not a sheet", 400, false, QSize(400, 300), false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QImage picture = Preview::load(path, row.asked, std::nullopt, row.thumbnail);
        EXPECT_EQ(picture.size(), row.shown);
        EXPECT_EQ(leftIsGreen(picture), row.fromItem);
    }
}

TEST(Preview, RawFilesAreNeverDecodedFully)
{
    QTemporaryDir dir;
    // A RAW file by its name whose only preview is 1200 pixels long: asked at 3000 it
    // comes back as that preview, whatever else the file holds.
    const QString raw = withThumbnail(dir, "f.NEF", QSize(2400, 1600), QSize(1200, 800));
    const QImage picture = Preview::load(raw, 3000);
    EXPECT_EQ(picture.size(), QSize(1200, 800));
    EXPECT_TRUE(isGreen(picture));
}

TEST(Preview, DisplayOrientation)
{
    QTemporaryDir dir;
    const QString path = ImageFiles::writeJpeg(dir.filePath("g.jpg"), QSize(300, 200));
    ASSERT_TRUE(ImageFiles::exiv2Modify(path, {"set Exif.Image.Orientation 6"}));
    // Its own orientation: upright as the camera meant it.
    EXPECT_EQ(Preview::load(path, 150).size(), QSize(100, 150));
    EXPECT_EQ(Preview::load(path, 150, 6, false).size(), QSize(100, 150));
    // Shown in orientation 1: the pixels as stored.
    const QImage stored = Preview::load(path, 150, 1, false);
    ASSERT_EQ(stored.size(), QSize(150, 100));
    EXPECT_GT(ImageFiles::colourAt(stored, 0.02, 0.02).blue(), 200); // the white corner, top left again
    EXPECT_GT(ImageFiles::colourAt(stored, 0.02, 0.02).red(), 200);
    // Shown in orientation 3: upside down.
    const QImage halfTurn = Preview::load(path, 150, 3, false);
    ASSERT_EQ(halfTurn.size(), QSize(150, 100));
    EXPECT_GT(ImageFiles::colourAt(halfTurn, 0.98, 0.98).green(), 200);
}

// A HEIF picture comes from its decoder turned as its transform properties say, whatever
// its Exif orientation says: only the turn from there to the one asked for is added.
TEST(Preview, HeifDisplayOrientationStartsFromItsTransformProperties)
{
    // An Exif block holding Orientation 6 and nothing else.
    const QByteArray sixInExif = QByteArrayLiteral("Exif\x00\x00MM\x00\x2A\x00\x00\x00\x08\x00\x01\x01\x12\x00\x03\x00\x00\x00\x01\x00\x06\x00\x00")
        + QByteArray(4, '\0');
    const struct
    {
        const char *name;
        bool exifSix;
        int transform;
        int display;
        QSize shown;
    } rows[] = {
        {"phone: Exif and transform agree", true, 6, 6, QSize(100, 150)},
        {"phone shown as stored", true, 6, 1, QSize(150, 100)},
        {"stale Exif", true, 1, 1, QSize(150, 100)},
        {"turned by a transform alone", false, 6, 6, QSize(100, 150)},
        {"no turn anywhere, shown turned", false, 1, 6, QSize(100, 150)},
    };
    QTemporaryDir dir;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = Fixtures::writeHeic(dir.path(), QString::fromLatin1(row.name) + QStringLiteral(".heic"),
                                                 {.size = QSize(300, 200), .exif = row.exifSix ? sixInExif : QByteArray(),
                                                  .orientation = row.transform});
        for (const bool thumbnail : {false, true})
            EXPECT_EQ(Preview::load(path, 150, row.display, thumbnail).size(), row.shown) << "thumbnail " << thumbnail;
    }
}

TEST(Preview, Cr3PreviewOnlyForSmallThumbnails)
{
    QTemporaryDir dir;
    // The smallest CR3 whose preview box holds a green JPEG.
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    filled(QSize(1620, 1080), Qt::green).save(&buffer, "JPG", 80);
    auto box = [](const char *type, const QByteArray &payload) {
        QByteArray size(4, '\0');
        qToBigEndian(quint32(8 + payload.size()), size.data());
        return size + QByteArray(type, 4) + payload;
    };
    const QByteArray file = box("ftyp", QByteArray("crx \0\0\0\1crx isom", 16)) + box("moov", {})
        + box("uuid", QByteArray::fromHex("eaf42b5e1c984b88b9fbb7dc406e4d16") + QByteArray(8, '\0') + jpeg)
        + box("mdat", QByteArray(16, '\0'));
    const QString path = dir.filePath("IMG_0001.CR3");
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(file);
    out.close();

    EXPECT_TRUE(isGreen(Preview::load(path, 400, 1, true)));
    EXPECT_TRUE(isGreen(Preview::load(path, 1620, std::nullopt, true)));
    for (const auto &[size, thumbnail] : {std::pair<std::optional<int>, bool>{400, false}, {1621, true}, {std::nullopt, true}}) {
        const QImage picture = Preview::load(path, size, 1, thumbnail);
        EXPECT_TRUE(picture.isNull() || !isGreen(picture));
    }
}

TEST(Preview, PhotoshopDocumentsTurnByTheirXmp)
{
    QTemporaryDir dir;
    const QString path = ImageFiles::copySample("Photoshop.psd", dir.path());
    EXPECT_EQ(Preview::load(path, 100, std::nullopt, true).size(), QSize(8, 8));
}

TEST(Preview, NotAPictureGivesNothing)
{
    QTemporaryDir dir;
    QFile text(dir.filePath("notes.jpg"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("no picture here");
    text.close();
    EXPECT_TRUE(Preview::load(text.fileName(), 400).isNull());
    EXPECT_TRUE(Preview::load(text.fileName(), 400, 6, true).isNull());
    EXPECT_TRUE(Preview::load(dir.filePath("missing.jpg"), 400).isNull());
}
