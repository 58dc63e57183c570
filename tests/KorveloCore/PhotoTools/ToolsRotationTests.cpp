#include "KorveloCore/PhotoTools/Tools_Rotation.h"

#include "KorveloCore/Metadata/Embedded/OrientationFiles.h"
#include "KorveloCore/Metadata/XMP.h"
#include "tests/support/Fixtures.h"
#include "tests/support/OutsideChecks.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TmpfsMount.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A camera's portrait shot: stored lying on its side, red on the left and blue on the
// right, with orientation 6 saying it is to be turned clockwise to stand upright.
QString sideways(const QString &folder, const QString &name)
{
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QPainter(&picture).fillRect(0, 0, 32, 48, Qt::red);
    Fixtures::JpegFields fields;
    fields.picture = picture;
    fields.orientation = 6;
    return Fixtures::writeJpeg(folder, name, fields);
}

} // namespace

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
