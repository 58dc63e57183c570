#include "KorveloCore/PhotoTools/Tools_Rotation.h"

#include "KorveloCore/Metadata/Embedded/OrientationFiles.h"
#include "KorveloCore/Metadata/XMP.h"
#include "tests/support/AfcpFile.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/MultiPictureFile.h"
#include "tests/support/OutsideChecks.h"
#include "tests/support/SpaceSaverJpegs.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TmpfsMount.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTransform>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// A picture whose left half is red and right half blue.
QImage halves(QSize size)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QPainter(&picture).fillRect(0, 0, size.width() / 2, size.height(), Qt::red);
    return picture;
}

// A camera's portrait shot: stored lying on its side, red on the left and blue on the
// right, with orientation 6 saying it is to be turned clockwise to stand upright.
QString sideways(const QString &folder, const QString &name, QSize size = {64, 48})
{
    Fixtures::JpegFields fields;
    fields.picture = halves(size);
    fields.orientation = 6;
    return Fixtures::writeJpeg(folder, name, fields);
}

// A picture of 8 × 8 blocks of one colour each, every block another: any block out of
// place shows, and a decoder draws each block exactly the same way however the picture
// is turned, as it holds no detail that rounds differently mirrored.
QImage blocksPicture(QSize size)
{
    QImage blocks(size, QImage::Format_RGB32);
    QRandomGenerator random(7);
    QPainter painter(&blocks);
    for (int y = 0; y < size.height(); y += 8)
        for (int x = 0; x < size.width(); x += 8)
            painter.fillRect(x, y, 8, 8, QColor::fromRgb(random.generate() | 0xFF000000u));
    return blocks;
}

// The stored picture as it is meant to be seen: what EXIF orientation `orientation` says.
QImage uprightByOrientation(const QImage &stored, int orientation)
{
    const struct
    {
        qreal turn;       // degrees clockwise
        bool mirrorAfter; // then mirrored left to right
        bool flipAfter;   // then mirrored top to bottom
    } ways[] = {{0, false, false}, {0, true, false}, {180, false, false}, {0, false, true},
                {90, true, false}, {90, false, false}, {90, false, true}, {270, false, false}};
    const auto &way = ways[orientation - 1];
    return stored.transformed(QTransform().rotate(way.turn)).mirrored(way.mirrorAfter, way.flipAfter);
}

// A JPEG of `picture` as libjpeg's own cjpeg writes it, with full colour resolution (so a
// re-encode, which halves it, shows), then given by ExifTool the metadata of every kind a
// photo carries: EXIF (with `orientation`), XMP (its orientation too), IPTC, an ICC
// profile and a comment.
QString withEveryKindOfMetadata(const QString &folder, const QImage &picture, int orientation)
{
    const QString source = folder + QStringLiteral("/picture.ppm");
    const QString path = folder + QStringLiteral("/IMG_%1.JPG").arg(orientation);
    EXPECT_TRUE(picture.save(source, "PPM"));
    EXPECT_EQ(QProcess::execute(QStringLiteral("cjpeg"), {QStringLiteral("-sample"), QStringLiteral("1x1"), QStringLiteral("-quality"),
                                                          QStringLiteral("90"), QStringLiteral("-outfile"), path, source}),
              0);
    const QString profile = folder + QStringLiteral("/p3.icc");
    TestFiles::put(profile, QColorSpace(QColorSpace::DisplayP3).iccProfile());
    EXPECT_TRUE(ImageFiles::exiftoolWrite(
        {QStringLiteral("-EXIF:Orientation#=%1").arg(orientation), QStringLiteral("-EXIF:Model=Canon EOS R5"),
         QStringLiteral("-XMP-tiff:Orientation#=%1").arg(orientation), QStringLiteral("-XMP-dc:Title=First dance"),
         QStringLiteral("-IPTC:Headline=Wedding"), QStringLiteral("-ICC_Profile<=") + profile, QStringLiteral("-Comment=Korvelo test")},
        path));
    return path;
}

QByteArray jpegOf(const QImage &picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(picture.save(&buffer, "JPEG", 95));
    return bytes;
}

// A camera's shot lying as stored, with what a camera and a picture desk store of its
// shape and around it: its EXIF pixel dimensions and thumbnail (the picture in small),
// a larger preview after the picture listed in an MPF index, and an AFCP trailer.
QString withThumbnailAndTrailers(const QString &folder, QSize size, int orientation)
{
    const QString path = withEveryKindOfMetadata(folder, halves(size), orientation);
    const QString thumbnail = folder + QStringLiteral("/thumbnail.jpg");
    TestFiles::put(thumbnail, jpegOf(halves({16, 12})));
    EXPECT_TRUE(ImageFiles::exiftoolWrite({QStringLiteral("-ThumbnailImage<=") + thumbnail,
                                           QStringLiteral("-ExifIFD:ExifImageWidth=%1").arg(size.width()),
                                           QStringLiteral("-ExifIFD:ExifImageHeight=%1").arg(size.height()),
                                           QStringLiteral("-XMP-exif:ExifImageWidth=%1").arg(size.width()),
                                           QStringLiteral("-XMP-exif:ExifImageHeight=%1").arg(size.height())},
                                          path));
    const QByteArray withPreview = MultiPictureFile::withExtraImage(TestFiles::contents(path), jpegOf(halves({32, 24})));
    TestFiles::put(path, AfcpFile::withTrailer(withPreview, {{"TEXT", "sent by the picture desk"}}));
    return path;
}

// One embedded picture of a file as ExifTool extracts it ("ThumbnailImage").
QByteArray extracted(const QString &path, const QString &tag)
{
    QProcess exiftool;
    exiftool.start(QStringLiteral("exiftool"), {QStringLiteral("-b"), QStringLiteral("-") + tag, path});
    EXPECT_TRUE(exiftool.waitForFinished(60000));
    return exiftool.readAllStandardOutput();
}

// The mean difference of two pictures of one size, over every channel of every pixel.
double meanDifference(const QImage &a, const QImage &b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * a.width() * a.height());
}

bool isRed(const QColor &colour)
{
    return colour.red() > 200 && colour.blue() < 60;
}

} // namespace

// A picture of whole blocks turns without loss for every orientation: its pixels are
// exactly the original's turned upright, and every kind of metadata stays, the
// orientation reading upright in EXIF and XMP alike.
TEST(ToolsRotation, wholeBlockPicturesTurnLosslesslyKeepingTheirMetadata)
{
    QTemporaryDir folder;
    QTemporaryDir backups;
    const QImage blocks = blocksPicture({64, 48});
    QStringList paths;
    QList<QImage> stored;
    for (int orientation = 2; orientation <= 8; ++orientation) {
        paths.append(withEveryKindOfMetadata(folder.path(), blocks, orientation));
        stored.append(OutsideChecks::pixels(paths.last()));
    }
    const QStringList tags{QStringLiteral("EXIF:Model"), QStringLiteral("XMP-dc:Title"), QStringLiteral("IPTC:Headline"),
                           QStringLiteral("ICC_Profile:ProfileDescription"), QStringLiteral("File:Comment"),
                           QStringLiteral("Orientation")};
    const QList<OutsideChecks::Report> before = OutsideChecks::exiftool(paths, tags);

    for (const QString &path : paths)
        EXPECT_TRUE(Tools::applyRotation(Photo(path), backups.path()));

    const QList<OutsideChecks::Report> after = OutsideChecks::exiftool(paths, tags);
    for (qsizetype at = 0; at < paths.size(); ++at) {
        const int orientation = int(at) + 2;
        SCOPED_TRACE(orientation);
        EXPECT_EQ(OutsideChecks::pixels(paths[at]), uprightByOrientation(stored[at], orientation));
        // Every value as it was, but the orientation in EXIF and XMP, which now says upright.
        QMap<QString, QString> expected = before[at].values;
        ASSERT_EQ(expected.size(), 7) << QStringList(expected.keys()).join(' ').toStdString();
        for (const QString &key : {QStringLiteral("IFD0:Orientation"), QStringLiteral("XMP-tiff:Orientation")})
            expected[key] = QStringLiteral("Horizontal (normal)");
        EXPECT_EQ(after[at].values, expected);
        EXPECT_EQ(after[at].warnings, before[at].warnings);
        EXPECT_EQ(OrientationFiles::ofFile(paths[at]), 1);
    }
}

// A picture whose edge cuts through blocks can't be turned without loss: it is re-encoded
// upright instead.
TEST(ToolsRotation, aPictureOfPartialBlocksIsReencodedUpright)
{
    QTemporaryDir folder;
    QTemporaryDir backups;
    const Photo photo(sideways(folder.path(), QStringLiteral("IMG_0003.JPG"), {60, 44}));

    EXPECT_TRUE(Tools::applyRotation(photo, backups.path()));
    const QImage upright = OutsideChecks::pixels(photo.url());
    EXPECT_EQ(upright.size(), QSize(44, 60));
    EXPECT_GT(qRed(upright.pixel(22, 8)), 200) << "the left half, turned clockwise, is on top";
    EXPECT_GT(qBlue(upright.pixel(22, 52)), 200);
    EXPECT_EQ(OrientationFiles::ofFile(photo.url()), 1);
}

TEST(ToolsRotation, rotatesOnlyJpegFiles)
{
    const std::pair<const char *, bool> files[] = {{"IMG_1.jpg", true},  {"IMG_1.JPEG", true}, {"IMG_1.tif", false},
                                                   {"IMG_1.HEIC", false}, {"IMG_1.psd", false}, {"IMG_1.CR2", false}};
    for (const auto &[name, rotates] : files)
        EXPECT_EQ(Tools::rotatesPixels(QStringLiteral("/shoot/") + QLatin1String(name)), rotates) << name;
}

// The pixels stand upright and the orientation says so; the file as the camera wrote it
// is kept under the backup root and stays there through a second run, which finds nothing
// to do.
TEST(ToolsRotation, turnsThePixelsUprightAndKeepsTheFirstVersion)
{
    QTemporaryDir folder;
    QTemporaryDir backups;
    const Photo photo(sideways(folder.path(), QStringLiteral("IMG_0001.JPG")));
    const QByteArray camera = TestFiles::contents(photo.url());

    EXPECT_TRUE(Tools::applyRotation(photo, backups.path()));
    const QImage upright = OutsideChecks::pixels(photo.url());
    EXPECT_EQ(upright.size(), QSize(48, 64));
    EXPECT_GT(qRed(upright.pixel(24, 8)), 200) << "the left half, turned clockwise, is on top";
    EXPECT_GT(qBlue(upright.pixel(24, 56)), 200);
    EXPECT_EQ(OrientationFiles::ofFile(photo.url()), 1);
    EXPECT_EQ(OutsideChecks::exiftool(photo.url(), QStringLiteral("EXIF:Model")), QStringLiteral("Canon EOS R5"));
    const QString copy = XMP::backupPath(photo.url(), backups.path());
    EXPECT_EQ(TestFiles::contents(copy), camera);

    const QByteArray rotated = TestFiles::contents(photo.url());
    EXPECT_FALSE(Tools::applyRotation(photo, backups.path()));
    EXPECT_EQ(TestFiles::contents(photo.url()), rotated);
    EXPECT_EQ(TestFiles::contents(copy), camera);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("IMG_0001.JPG")});
}

// A backup drive too full for the copy: nothing is rewritten, and no copy cut short is
// left to stand for the original.
TEST(ToolsRotation, aFullBackupDriveLeavesThePhotoAndNoPartialCopy)
{
    TmpfsMount backups(128 * 1024);
    if (!backups.isMounted())
        GTEST_SKIP() << backups.reason().toStdString();
    QTemporaryDir folder;
    QImage noise(600, 400, QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * y) % 256, (x ^ y) % 256));
    Fixtures::JpegFields fields;
    fields.picture = noise;
    fields.orientation = 6;
    const Photo photo(Fixtures::writeJpeg(folder.path(), QStringLiteral("IMG_0002.JPG"), fields));
    const QByteArray camera = TestFiles::contents(photo.url());
    ASSERT_GT(camera.size(), 128 * 1024) << "the copy must not fit";

    EXPECT_THROW(Tools::applyRotation(photo, backups.path()), XMP::WriteError);
    EXPECT_EQ(TestFiles::contents(photo.url()), camera);
    EXPECT_FALSE(QFile::exists(XMP::backupPath(photo.url(), backups.path())));
}

// What a turn makes stale is turned with the picture, whether the picture turns without
// loss or is encoded again: the pixel dimensions trade places in EXIF and XMP, the EXIF
// thumbnail and the preview after the picture stand upright too, and ExifTool still finds
// the preview by its index and the AFCP trailer whole.
TEST(ToolsRotation, theThumbnailDimensionsAndTrailersTurnWithThePicture)
{
    const struct
    {
        const char *name;
        QSize size;
        int orientation;
    } cases[] = {
        {"partial blocks, encoded again", {60, 44}, 6},
        {"whole blocks, turned without loss", {64, 48}, 8},
    };
    const QStringList tags{QStringLiteral("ExifImageWidth"), QStringLiteral("ExifImageHeight"),
                           QStringLiteral("MPF0:NumberOfImages"), QStringLiteral("MPImage2:MPImageType"),
                           QStringLiteral("AFCP:Text"), QStringLiteral("Orientation")};
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        QTemporaryDir folder;
        QTemporaryDir backups;
        const QString path = withThumbnailAndTrailers(folder.path(), row.size, row.orientation);
        const OutsideChecks::Report before = OutsideChecks::exiftool({path}, tags).first();

        EXPECT_TRUE(Tools::applyRotation(Photo(path), backups.path()));

        const OutsideChecks::Report after = OutsideChecks::exiftool({path}, tags).first();
        QMap<QString, QString> expected = before.values;
        ASSERT_EQ(expected.size(), 9) << QStringList(expected.keys()).join(' ').toStdString();
        for (const QString &group : {QStringLiteral("ExifIFD:"), QStringLiteral("XMP-exif:")}) {
            expected[group + QStringLiteral("ExifImageWidth")] = QString::number(row.size.height());
            expected[group + QStringLiteral("ExifImageHeight")] = QString::number(row.size.width());
        }
        for (const QString &key : {QStringLiteral("IFD0:Orientation"), QStringLiteral("XMP-tiff:Orientation")})
            expected[key] = QStringLiteral("Horizontal (normal)");
        EXPECT_EQ(after.values, expected);
        EXPECT_EQ(after.warnings, before.warnings);
        EXPECT_EQ(OutsideChecks::pixels(path).size(), row.size.transposed());

        const struct
        {
            const char *tag;
            QSize stored;
        } pictures[] = {{"ThumbnailImage", {16, 12}}, {"MPImage2:PreviewImage", {32, 24}}};
        for (const auto &picture : pictures) {
            SCOPED_TRACE(picture.tag);
            const QImage turned = QImage::fromData(extracted(path, QLatin1String(picture.tag)));
            const QImage upright = uprightByOrientation(halves(picture.stored), row.orientation);
            if (turned.size() != upright.size()) {
                ADD_FAILURE() << "it is " << turned.width() << " × " << turned.height();
                continue;
            }
            for (const double y : {0.2, 0.8})
                EXPECT_EQ(isRed(ImageFiles::colourAt(turned, 0.5, y)), isRed(ImageFiles::colourAt(upright, 0.5, y)))
                    << "at " << y << " of its height";
        }
    }
}

// A picture of partial blocks is encoded again in its own colour space, its chroma
// sampling turned with it, and stands upright for every orientation, mirrors too.
TEST(ToolsRotation, aPictureEncodedAgainKeepsItsColourSpaceAndSampling)
{
    using Layout = SpaceSaverJpegs::Layout;
    const struct
    {
        Layout layout;
        int orientation;
        QString components;
        QString sampling; // ExifTool's, for YCbCr files
    } cases[] = {
        {Layout::s420, 2, "3", "YCbCr4:2:0 (2 2)"}, {Layout::s422, 3, "3", "YCbCr4:2:2 (2 1)"},
        {Layout::s444, 4, "3", "YCbCr4:4:4 (1 1)"}, {Layout::s422, 5, "3", "YCbCr4:4:0 (1 2)"},
        {Layout::s420, 6, "3", "YCbCr4:2:0 (2 2)"}, {Layout::grey, 7, "1", ""},
        {Layout::cmyk, 8, "4", ""},
    };
    QTemporaryDir folder;
    QTemporaryDir backups;
    for (const auto &row : cases) {
        SCOPED_TRACE(row.orientation);
        const QString path = folder.filePath(QStringLiteral("IMG_%1.JPG").arg(row.orientation));
        SpaceSaverJpegs::Shape shape;
        shape.width = 60;
        shape.height = 44;
        shape.layout = row.layout;
        shape.adobe = row.layout == Layout::cmyk;
        SpaceSaverJpegs::write(path, shape);
        ASSERT_TRUE(ImageFiles::exiftoolWrite({QStringLiteral("-EXIF:Orientation#=%1").arg(row.orientation)}, path));
        const QImage stored(path);

        EXPECT_TRUE(Tools::applyRotation(Photo(path), backups.path()));

        const QImage upright(path);
        const QImage expected = uprightByOrientation(stored, row.orientation);
        ASSERT_EQ(upright.size(), expected.size());
        EXPECT_LT(meanDifference(upright, expected), 3.0);
        EXPECT_EQ(OutsideChecks::exiftool(path, QStringLiteral("File:ColorComponents")), row.components);
        EXPECT_EQ(OutsideChecks::exiftool(path, QStringLiteral("File:YCbCrSubSampling")), row.sampling);
        EXPECT_EQ(OrientationFiles::ofFile(path), 1);
    }
}
