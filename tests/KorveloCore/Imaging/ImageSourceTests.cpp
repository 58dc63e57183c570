/*
 * Checks what ImageSource gives for a photo: its properties, a thumbnail taken from the embedded
 * preview or from the image itself, and its embedded XMP. Pictures are written with known colours
 * in known places, so size and a few sampled colours tell which source served a thumbnail and
 * which way up it is. Real samples cover metadata, RAW files and Photoshop documents. The helpers
 * forge headers that claim more than the file holds; for those, thumbnails must be null and the
 * XMP empty. The last test runs the calls on several threads at once.
 */
#include "KorveloCore/Imaging/ImageSource.h"
#include "KorveloCore/FileFormats/JpegSegments.h"

#include "tests/support/ImageFiles.h"
#include "tests/support/Fixtures.h"
#include "tests/support/PageCache.h"

#include <QColor>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// A file that can't be opened gives an empty array, which the calling test then trips over.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT_TRUE can only be used in a function returning void. When it fails it leaves this helper
// alone, and the calling test goes on.
void put(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The wide margin of under 40 levels absorbs JPEG loss and scaling, while pure red, green, blue
// and white remain far apart.
bool near(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 && std::abs(a.blue() - b.blue()) < 40;
}

// A JPEG whose frame header claims a size its few bytes could never hold.
QByteArray jpegClaiming(QByteArray jpeg, quint16 width, quint16 height)
{
    // Finds the baseline frame header. After the marker come 2 bytes of length and 1 of precision,
    // so height stands at 5 and width at 7, both big-endian. The array was passed by value, and
    // the caller's copy keeps its real size.
    const qsizetype sof = jpeg.indexOf("\xFF\xC0");
    jpeg[sof + 5] = char(height >> 8);
    jpeg[sof + 6] = char(height & 0xFF);
    jpeg[sof + 7] = char(width >> 8);
    jpeg[sof + 8] = char(width & 0xFF);
    return jpeg;
}

// A little-endian TIFF of one strip whose directory claims `width` by `height` pixels.
QByteArray tiffClaiming(quint32 width, quint32 height)
{
    // Little-endian byte order, with the first directory straight after these 8 bytes.
    QByteArray tiff("II*\0\x08\0\0\0", 8);
    auto u16 = [&](quint16 v) { tiff.append(char(v & 0xFF)).append(char(v >> 8)); };
    auto u32 = [&](quint32 v) {
        for (int i = 0; i < 4; ++i)
            tiff.append(char((v >> (8 * i)) & 0xFF));
    };
    // Pairs of tag and type, in the ascending order TIFF asks for; type 3 is a 16-bit value and
    // type 4 a 32-bit one. The values below run in parallel: one strip at offset 200, 16 bytes
    // long.
    const quint16 entries[][2] = {{256, 4}, {257, 4}, {258, 3}, {259, 3}, {262, 3}, {273, 4}, {277, 3}, {279, 4}};
    const quint32 values[] = {width, height, 8, 1, 1, 200, 1, 16};
    u16(8);
    for (int i = 0; i < 8; ++i) {
        u16(entries[i][0]);
        u16(entries[i][1]);
        u32(1);
        // The value field is always 4 bytes wide. A 16-bit value fills the first two, and the rest
        // has to be written too or every later entry would shift.
        if (entries[i][1] == 3) {
            u16(quint16(values[i]));
            u16(0);
        } else {
            u32(values[i]);
        }
    }
    // No further directory.
    u32(0);
    // The directory ends at 8 + 2 + 8 * 12 + 4 = 110. Filling up to 300 puts real bytes where the
    // strip should be, so the claimed size is the only thing wrong.
    tiff.append(QByteArray(300 - tiff.size(), '\x7f'));
    return tiff;
}

} // namespace

// Opening a folder reads every photo's properties and embedded XMP: the kernel must not
// read ahead into each picture for them.
TEST(ImageSource, AJpegsPropertiesAndPacketReadOnlyItsHead)
{
    QTemporaryDir dir;
    const QString photo = dir.filePath("GPS.jpg");
    // A camera's head with a profile of a few hundred kilobytes in four segments, as an
    // editor writes, then a picture's worth of bytes.
    QByteArray jpeg = contents(ImageFiles::sample("GPS.jpg"));
    const JpegSegments::Segment exif = JpegSegments::walk(jpeg).segments.first();
    QByteArray profile(4 * 60000, 'p');
    // Overwrites the first four filler bytes with 240000, big-endian.
    qToBigEndian<quint32>(quint32(profile.size()), profile.data()); // a profile's own length leads it
    // Every segment goes in at the same place, right after the Exif, and pushes the earlier ones
    // back. Counting down from 4 therefore leaves them in the order 1 to 4.
    for (char chunk = 4; chunk >= 1; --chunk) {
        // 12 bytes of name with its zero, the chunk's number and the chunk count, then 60000 bytes
        // of profile: 60014 in all, within the 65533 a JPEG segment can carry.
        const QByteArray payload = QByteArray("ICC_PROFILE\0", 12) + chunk + char(4) + profile.sliced((chunk - 1) * 60000, 60000);
        jpeg.insert(exif.end(), JpegSegments::segment(0xE2, payload));
    }
    ASSERT_TRUE(PageCache::putUncached(photo, jpeg + QByteArray(8 * 1024 * 1024, '\0')));
    // The test only means something if no page of the file is cached beforehand. A failed query
    // counts as 1 page, so it skips the test too.
    if (PageCache::pagesFrom(photo, 0).value_or(1) != 0)
        GTEST_SKIP() << "this file system keeps written files in memory";

    ImageSource source(photo);
    // A reference into `source`, which therefore has to outlive it.
    const auto &properties = source.properties();

    ASSERT_TRUE(properties);
    EXPECT_EQ(properties->tiff.value("Make"), QVariant(QStringLiteral("FUJIFILM")));
    EXPECT_NEAR(properties->gps.value("Latitude").toDouble(), 54.98966667, 1e-6);
    // The head with its profile ends well before 1 MiB, so any page cached from there on was read
    // for nothing.
    EXPECT_EQ(PageCache::pagesFrom(photo, 1024 * 1024), 0);

    // Empties the cache again, so that the pages counted next come from embeddedXMP alone.
    PageCache::drop(photo);
    ImageSource(photo).embeddedXMP();
    EXPECT_EQ(PageCache::pagesFrom(photo, 1024 * 1024), 0);
}

TEST(ImageSource, PropertiesOfAPlainPicture)
{
    QTemporaryDir dir;
    ImageSource source(ImageFiles::writeJpeg(dir.filePath("a.jpg"), QSize(120, 80)));
    const auto &properties = source.properties();
    ASSERT_TRUE(properties);
    EXPECT_EQ(properties->top.value("PixelWidth"), QVariant(qint64(120)));
    EXPECT_EQ(properties->top.value("PixelHeight"), QVariant(qint64(80)));
    // A picture without Exif has no Orientation entry at all, not a default of 1.
    EXPECT_FALSE(properties->top.contains("Orientation"));
    EXPECT_FALSE(properties->hasExif);
    EXPECT_TRUE(properties->exif.isEmpty());
}

TEST(ImageSource, PropertiesKeepTheirKinds)
{
    ImageSource source(ImageFiles::sample("GPS.jpg"));
    const auto &properties = source.properties();
    ASSERT_TRUE(properties);
    EXPECT_TRUE(properties->hasExif);
    EXPECT_EQ(properties->tiff.value("Make"), QVariant(QStringLiteral("FUJIFILM")));
    // Stays a list even when it holds a single number.
    EXPECT_EQ(properties->exif.value("ISOSpeedRatings").typeId(), QMetaType::QVariantList);
    // The latitude comes as decimal degrees, while the hemisphere letter of the longitude is kept
    // as an entry of its own.
    EXPECT_NEAR(properties->gps.value("Latitude").toDouble(), 54.98966667, 1e-6);
    EXPECT_EQ(properties->gps.value("LongitudeRef"), QVariant(QStringLiteral("W")));
    EXPECT_EQ(properties->top.value("Orientation"), QVariant(qint64(1)));
}

TEST(ImageSource, ThumbnailIsUprightAndFits)
{
    QTemporaryDir dir;
    const QString path = ImageFiles::writeJpeg(dir.filePath("turned.jpg"), QSize(600, 400));
    // Orientation 6 asks for a quarter turn clockwise, so the stored 600 by 400 is shown as 400 by
    // 600.
    ASSERT_TRUE(ImageFiles::exiv2Modify(path, {"set Exif.Image.Orientation 6"}));
    ImageSource source(path);
    const QImage picture = source.thumbnail(150, ImageSource::From::Image);
    // The limit applies to the longer side after turning: 600 becomes 150, and 400 becomes 100.
    EXPECT_EQ(picture.size(), QSize(100, 150));
    // Turned a quarter clockwise: the white corner moves from top left to top right, and
    // the red left half becomes the top half.
    EXPECT_TRUE(near(ImageFiles::colourAt(picture, 0.97, 0.03), Qt::white));
    EXPECT_TRUE(near(ImageFiles::colourAt(picture, 0.5, 0.3), Qt::red));
    EXPECT_TRUE(near(ImageFiles::colourAt(picture, 0.5, 0.8), Qt::blue));

    // Never enlarged.
    EXPECT_EQ(source.thumbnail(5000, ImageSource::From::Image).size(), QSize(400, 600));
}

TEST(ImageSource, EmbeddedPreviewServesUnlessTheImageIsAskedFor)
{
    QTemporaryDir dir;
    Fixtures::JpegFields fields;
    fields.size = QSize(600, 400);
    fields.colour = Qt::blue;
    // The same shape as the photo: 160 * 400 / 600 is 106.7, rounded to 107. The colours differ so
    // that a sampled pixel tells which of the two was served.
    fields.previewSize = QSize(160, 107);
    fields.previewColour = Qt::green;
    const QString path = Fixtures::writeJpeg(dir.path(), "preview.jpg", fields);
    ImageSource source(path);
    const QImage preview = source.thumbnail(100, ImageSource::From::EmbeddedPreview);
    EXPECT_EQ(preview.width(), 100);
    EXPECT_TRUE(near(ImageFiles::colourAt(preview, 0.5, 0.5), Qt::green));
    // A preview is never enlarged either: asked at 1000 it stays 160 pixels long.
    EXPECT_EQ(source.thumbnail(1000, ImageSource::From::EmbeddedPreview).width(), 160);

    const QImage decoded = source.thumbnail(100, ImageSource::From::Image);
    EXPECT_TRUE(near(ImageFiles::colourAt(decoded, 0.75, 0.5), Qt::blue));
}

// An embedded thumbnail of another shape than the photo shows another frame (the photo
// was cropped after the camera wrote it) and is passed over for the image itself.
TEST(ImageSource, EmbeddedPreviewOfAnotherShapeIsPassedOver)
{
    QTemporaryDir dir;
    // The photo's sides are 3 to 2. Four by three is the nearest miss, 1.33 against 1.5; the
    // turned preview has the right proportions but lies the wrong way.
    const struct
    {
        const char *name;
        QSize preview;
        bool served;
    } rows[] = {
        {"same shape", QSize(160, 107), true},
        {"square", QSize(120, 120), false},
        {"four by three", QSize(160, 120), false},
        {"turned", QSize(107, 160), false},
    };
    int n = 0;
    for (const auto &row : rows) {
        Fixtures::JpegFields fields;
        fields.size = QSize(600, 400);
        fields.colour = Qt::blue;
        fields.previewSize = row.preview;
        fields.previewColour = Qt::green;
        // Each row gets a file of its own, p1.jpg, p2.jpg and so on.
        ImageSource source(Fixtures::writeJpeg(dir.path(), QStringLiteral("p%1.jpg").arg(++n), fields));
        const QImage picture = source.thumbnail(100, ImageSource::From::EmbeddedPreview);
        // Passing over the preview must still yield a picture, now made from the image.
        ASSERT_FALSE(picture.isNull()) << row.name;
        EXPECT_EQ(near(ImageFiles::colourAt(picture, 0.5, 0.5), Qt::green), row.served) << row.name;
        if (!row.served) {
            // The photo's own shape: 100 * 400 / 600 rounds to 67. A square preview would have
            // given 100 by 100.
            EXPECT_EQ(picture.size(), QSize(100, 67)) << row.name;
        }
    }
}

// A HEIF file's thumbnail item serves a small picture without decoding the whole image.
TEST(ImageSource, HeifThumbnailItemServes)
{
    QTemporaryDir dir;
    const QString path = Fixtures::writeHeic(dir.path(), "phone.heic",
                                             {.size = QSize(640, 480), .colour = Qt::blue, .thumbnail = QSize(320, 240),
                                              .thumbnailColour = Qt::green});
    ImageSource source(path);
    const QImage preview = source.thumbnail(200, ImageSource::From::EmbeddedPreview);
    // Thumbnail and image have the same 4 to 3 shape, so both give 200 by 150 and only the colour
    // shows which was used.
    EXPECT_EQ(preview.size(), QSize(200, 150));
    EXPECT_TRUE(near(ImageFiles::colourAt(preview, 0.25, 0.5), Qt::green));
    const QImage image = source.thumbnail(200, ImageSource::From::Image);
    EXPECT_EQ(image.size(), QSize(200, 150));
    EXPECT_TRUE(near(ImageFiles::colourAt(image, 0.25, 0.5), Qt::blue));
}

TEST(ImageSource, DamagedFilesGiveNothing)
{
    QTemporaryDir dir;
    const QByteArray jpeg = contents(ImageFiles::writeJpeg(dir.filePath("good.jpg"), QSize(64, 48)));
    // leftJustified pads but doesn't shorten, so the rows padded to 2048 bytes rely on the JPEG
    // being smaller than that.
    ASSERT_LT(jpeg.size(), 2048);
    // The claims run from 16000 squared, 256 million pixels, to 200000 squared, 40 billion. In the
    // CR3 row a box declares 0x7FFFFFFF bytes; in the HEIC row a size of 0, which means "to the
    // end of the file", leaves a box of nothing but its header. The CR2 row has a valid start, but
    // its directory at offset 16 is all 0xFF and so claims 65535 entries.
    const struct
    {
        const char *name;
        QByteArray bytes;
    } rows[] = {
        {"empty.jpg", {}},
        {"garbage.jpg", QByteArray(5000, '\x5a')},
        {"just-a-marker.jpg", QByteArray("\xFF\xD8\xFF", 3)},
        {"huge-frame.jpg", jpegClaiming(jpeg, 65500, 65500)},
        {"huge-strip.tif", tiffClaiming(200000, 200000)},
        // Within the most pixels any picture may have, but far more than 2 KB can hold.
        {"flat-claim.jpg", jpegClaiming(jpeg, 16000, 16000).leftJustified(2048, '\0')},
        {"flat-claim.tif", tiffClaiming(16000, 16000).leftJustified(2048, '\x7f')},
        {"box-past-end.cr3", QByteArray("\0\0\0\x18" "ftypcrx \0\0\0\1crx isom\x7f\xff\xff\xff" "moov", 32)},
        {"box-size-zero.heic", QByteArray("\0\0\0\x18" "ftypheic\0\0\0\0mif1heic\0\0\0\0" "meta", 32)},
        {"not-a-raw.cr2", QByteArray("II*\0\x10\0\0\0CR\2\0", 12) + QByteArray(100, '\xff')},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = dir.filePath(QString::fromLatin1(row.name));
        put(path, row.bytes);
        // What properties() returns is not checked, since a damaged file can still declare a size.
        // It is called first so that the thumbnails and the XMP are then asked of an object that
        // has already met the damage.
        ImageSource source(path);
        (void)source.properties();
        EXPECT_TRUE(source.thumbnail(200, ImageSource::From::EmbeddedPreview).isNull());
        EXPECT_TRUE(source.thumbnail(200, ImageSource::From::Image).isNull());
        EXPECT_FALSE(source.embeddedXMP());
    }
    ImageSource missing(dir.filePath("missing.jpg"));
    // A file that doesn't exist has no properties at all, and asking for its thumbnail must give a
    // null image as well.
    EXPECT_FALSE(missing.properties());
    EXPECT_TRUE(missing.thumbnail(100, ImageSource::From::EmbeddedPreview).isNull());
}

TEST(ImageSource, TruncatedJpegShowsWhatItHas)
{
    QTemporaryDir dir;
    const QByteArray jpeg = contents(ImageFiles::writeJpeg(dir.filePath("full.jpg"), QSize(400, 300)));
    const QString cut = dir.filePath("cut.jpg");
    // Keeps the first 60 % of the bytes. JPEG rows are stored from the top down, so the upper part
    // of the picture survives.
    put(cut, jpeg.first(jpeg.size() * 6 / 10));
    ImageSource source(cut);
    const QImage picture = source.thumbnail(200, ImageSource::From::Image);
    ASSERT_FALSE(picture.isNull());
    // The size comes from the frame header and is that of the whole picture, not of the part that
    // could be decoded.
    EXPECT_EQ(picture.size(), QSize(200, 150));
    // Sampled a fifth of the way down, well inside the rows that are still there.
    EXPECT_TRUE(near(ImageFiles::colourAt(picture, 0.75, 0.2), Qt::blue));
}

TEST(ImageSource, RawPreviewsAndSizes)
{
    ImageSource raf(ImageFiles::sample("FujiFilm.raf"));
    const auto &properties = raf.properties();
    ASSERT_TRUE(properties);
    EXPECT_EQ(properties->tiff.value("Model").toString().trimmed(), QStringLiteral("FinePix S5Pro"));
    // The sample's 160-pixel preview is a real JPEG; its main image data was stripped.
    const QImage preview = raf.thumbnail(160, ImageSource::From::EmbeddedPreview);
    EXPECT_EQ(preview.width(), 160);

    // The CR3 sample's previews are placeholders: no picture, and no rendering of the RAW
    // data in their place.
    ImageSource cr3(ImageFiles::sample("CanonRaw.cr3"));
    EXPECT_TRUE(cr3.thumbnail(200, ImageSource::From::EmbeddedPreview).isNull());
}

TEST(ImageSource, PhotoshopDocumentsShowTheirMergedPicture)
{
    ImageSource psd(ImageFiles::sample("Photoshop.psd"));
    const QImage picture = psd.thumbnail(100, ImageSource::From::EmbeddedPreview);
    // Asked for 100 pixels, the merged picture stays at its own 8 by 8: it isn't enlarged either.
    ASSERT_EQ(picture.size(), QSize(8, 8));
    EXPECT_TRUE(near(picture.pixelColor(4, 4), Qt::white));
}

TEST(ImageSource, EmbeddedXmpFillsGapsFromIim)
{
    ImageSource iimOnly(ImageFiles::sample("IPTC.jpg"));
    const auto merged = iimOnly.embeddedXMP();
    ASSERT_TRUE(merged);
    // The sample carries these values as IIM only, yet they come back as XMP text.
    EXPECT_TRUE(merged->contains(QStringLiteral("A witty caption")));
    EXPECT_TRUE(merged->contains(QStringLiteral("Kingston")));
    EXPECT_TRUE(merged->contains(QStringLiteral("ExifTool")));

    // Where both carry a value, the XMP's stands.
    ImageSource both(ImageFiles::sample("PhotoMechanic.jpg"));
    const auto mixed = both.embeddedXMP();
    ASSERT_TRUE(mixed);
    // The angle brackets make sure that the value is exactly "Caption" and not merely text
    // containing it.
    EXPECT_TRUE(mixed->contains(QStringLiteral(">Caption<")));

    ImageSource xmpOnly(ImageFiles::sample("XMP.jpg"));
    const auto packet = xmpOnly.embeddedXMP();
    ASSERT_TRUE(packet);
    EXPECT_TRUE(packet->startsWith(QStringLiteral("<?xpacket")));
    EXPECT_TRUE(packet->contains(QStringLiteral("Copyright 2004 Phil Harvey")));

    ImageSource nothing(ImageFiles::sample("Canon.jpg"));
    // With neither XMP nor IIM to draw on, the result is empty and not a packet without content.
    EXPECT_FALSE(nothing.embeddedXMP());
}

// The contact sheet reads facts and thumbnails of many files on several threads at once.
TEST(ImageSource, ManyThreadsAtOnce)
{
    // A mix of formats, so that different readers run side by side: 12 files, 3 rounds and 8
    // threads make 288 sources.
    const QStringList names{"Canon.jpg", "CanonRaw.cr3", "CanonRaw.cr2", "Nikon.nef", "GPS.jpg", "FujiFilm.raf",
                            "DNG.dng",   "IPTC.jpg",     "XMP.jpg",      "Photoshop.psd", "ExifTool.tif", "PNG.png"};
    // Counted across threads and checked once at the end, so no thread has to make a test
    // assertion itself.
    std::atomic<int> failures = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // `t` is copied because the loop goes on changing it while the thread starts. The names
        // and the counter are shared by reference and stay alive until the threads are joined.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 3; ++round) {
                for (const QString &name : names) {
                    ImageSource source(ImageFiles::sample(name));
                    if (!source.properties())
                        ++failures;
                    (void)source.thumbnail(200 + t, ImageSource::From::EmbeddedPreview);
                    (void)source.embeddedXMP();
                }
            }
        });
    }
    // Joining has to come before the count is read, and before the vector is destroyed: destroying
    // a std::thread that is still joinable ends the program.
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(failures, 0);
}
