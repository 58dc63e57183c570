#include "KorveloCore/Previews/CameraJpeg.h"

#include "KorveloCore/Imaging/JpegRegion.h"
#include "KorveloCore/Previews/Preview.h"
#include "Platform/Process/PagesAhead.h"

#include "tests/support/Fixtures.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/MultiPictureFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The JPEG previews the exiv2 tool lists for a file, with their bytes as it extracts them.
QList<CameraJpeg::Preview> exiv2Previews(const QString &path, const QString &scratch)
{
    QProcess list;
    list.start(QStringLiteral("exiv2"), {QStringLiteral("-pp"), path});
    list.waitForFinished();
    const QString listing = QString::fromUtf8(list.readAllStandardOutput());
    const QRegularExpression line(QStringLiteral("^Preview (\\d+): image/jpeg, (\\d+)x(\\d+) pixels"),
                                  QRegularExpression::MultilineOption);
    QDir(scratch).removeRecursively();
    QDir().mkpath(scratch);
    QProcess::execute(QStringLiteral("exiv2"), {QStringLiteral("-ep"), QStringLiteral("-l"), scratch, path});
    QList<CameraJpeg::Preview> previews;
    for (auto match = line.globalMatch(listing); match.hasNext();) {
        const auto found = match.next();
        const QStringList extracted = QDir(scratch).entryList({QStringLiteral("*-preview%1.jpg").arg(found.captured(1))});
        previews.append({QSize(found.captured(2).toInt(), found.captured(3).toInt()),
                         extracted.isEmpty() ? QByteArray() : readAll(QDir(scratch).filePath(extracted.first()))});
    }
    return previews;
}

QList<CameraJpeg::Preview> ourPreviews(const QString &path)
{
    const auto contents = CameraJpeg::read(path);
    return contents ? contents->previews : QList<CameraJpeg::Preview>();
}

// A red photo of `size` whose Multi-Picture large thumbnail is a green picture of
// `preview`, written after its Exif orientation, as a camera lays it out.
QString writeCameraJpeg(const QTemporaryDir &dir, const QString &name, QSize size, QSize preview, int orientation)
{
    Fixtures::JpegFields fields;
    fields.size = size;
    fields.colour = Qt::red;
    fields.orientation = orientation;
    fields.previewSize = QSize(160, 107);
    fields.previewColour = Qt::blue;
    const QByteArray plain = readAll(Fixtures::writeJpeg(dir.path(), QStringLiteral("plain-") + name, fields));
    const QString path = dir.filePath(name);
    writeAll(path, MultiPictureFile::withExtraImage(plain, Fixtures::encodeJpeg(preview, Qt::green)));
    return path;
}

// A camera JPEG whose main picture is noise, large as a camera's, so that its large
// thumbnail, `preview` pixels of `colour`, lies past the head a thumbnail read takes first.
QString writeNoisyCameraJpeg(const QTemporaryDir &dir, const QString &name, QSize preview, const QColor &colour)
{
    QImage noise(1800, 1200, QImage::Format_RGB32);
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(noise.bits()), noise.sizeInBytes() / 4);
    Fixtures::JpegFields fields;
    fields.picture = noise;
    const QByteArray plain = readAll(Fixtures::writeJpeg(dir.path(), QStringLiteral("plain-") + name, fields));
    const QString path = dir.filePath(name);
    writeAll(path, MultiPictureFile::withExtraImage(plain, Fixtures::encodeJpeg(preview, colour)));
    return path;
}

bool isNear(const QColor &shown, const QColor &expected)
{
    return std::abs(shown.red() - expected.red()) < 24 && std::abs(shown.green() - expected.green()) < 24
        && std::abs(shown.blue() - expected.blue()) < 24;
}

using ImageFiles::isGreen;

} // namespace

// The segment reader finds every JPEG preview the metadata library's own tool finds, with
// the same bytes, in the camera samples and in a camera-like file, whose Multi-Picture
// large thumbnail (which that tool does not list) comes after them.
TEST(CameraJpeg, FindsThePreviewsExiv2Finds)
{
    QTemporaryDir dir;
    const QString made = writeCameraJpeg(dir, "IMG_0001.JPG", QSize(1200, 800), QSize(640, 427), 1);
    QStringList files{made};
    for (const QString &name : QDir(ImageFiles::sample({})).entryList({QStringLiteral("*.jpg")}))
        files.append(ImageFiles::sample(name));
    int withPreviews = 0;
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        const QList<CameraJpeg::Preview> theirs = exiv2Previews(file, dir.filePath(QStringLiteral("extracted")));
        const QList<CameraJpeg::Preview> ours = ourPreviews(file);
        withPreviews += theirs.isEmpty() ? 0 : 1;
        ASSERT_EQ(ours.size(), theirs.size() + (file == made ? 1 : 0));
        for (qsizetype i = 0; i < theirs.size(); ++i) {
            EXPECT_EQ(ours[i].pixels, theirs[i].pixels);
            EXPECT_EQ(ours[i].jpeg, theirs[i].jpeg);
        }
    }
    EXPECT_GE(withPreviews, 2); // the made file and at least one camera's
    const auto contents = CameraJpeg::read(made);
    ASSERT_TRUE(contents);
    EXPECT_EQ(contents->previews.last().pixels, QSize(640, 427));
    EXPECT_EQ(contents->previews.last().jpeg, Fixtures::encodeJpeg(QSize(640, 427), Qt::green));
}

// A sheet's thumbnail comes from the large thumbnail decoded at the DCT scale nearest the
// cell when one lands within a tenth of it, turned as the photo is shown; a preview of
// another shape or too small leaves it to the photo itself.
TEST(CameraJpeg, SheetThumbnailsFromTheLargeThumbnail)
{
    const struct
    {
        const char *name;
        QSize preview;
        int orientation;
        std::optional<int> display;
        int asked;
        QSize shown;
        bool fromPreview;
    } rows[] = {
        {"a quarter of the preview", QSize(1616, 1080), 1, std::nullopt, 400, QSize(404, 270), true},
        {"three eighths, a little short", QSize(1000, 667), 1, std::nullopt, 400, QSize(375, 251), true},
        {"turned by its Exif", QSize(1616, 1080), 6, std::nullopt, 400, QSize(270, 404), true},
        {"shown as the sheet asks", QSize(1616, 1080), 6, 1, 400, QSize(404, 270), true},
        {"no scale within a tenth", QSize(1616, 1080), 1, std::nullopt, 700, QSize(700, 468), true},
        {"another frame", QSize(1080, 1080), 1, std::nullopt, 400, QSize(400, 267), false},
        {"too small", QSize(320, 213), 1, std::nullopt, 400, QSize(400, 267), false},
    };
    QTemporaryDir dir;
    int n = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QString path =
            writeCameraJpeg(dir, QStringLiteral("IMG_%1.JPG").arg(++n), QSize(3000, 2000), row.preview, row.orientation);
        const QImage picture = Preview::load(path, row.asked, row.display, true);
        EXPECT_EQ(picture.size(), row.shown);
        EXPECT_EQ(isGreen(picture), row.fromPreview);
    }
}

// A thread reads every file's head and preview into the same buffers: files of different
// sizes read in turns each give their own picture, to its last rows.
TEST(CameraJpeg, FilesReadInTurnsEachGiveTheirOwnThumbnail)
{
    QTemporaryDir dir;
    const QString green = writeNoisyCameraJpeg(dir, QStringLiteral("green.JPG"), QSize(1616, 1080), Qt::green);
    const QString blue = writeNoisyCameraJpeg(dir, QStringLiteral("blue.JPG"), QSize(1000, 667), Qt::blue);
    const struct
    {
        const char *name;
        QString path;
        QSize shown;
        QColor colour;
    } rows[] = {
        {"the larger preview", green, QSize(404, 270), Qt::green},
        {"a smaller one", blue, QSize(375, 251), Qt::blue},
        {"the larger again", green, QSize(404, 270), Qt::green},
        {"the smaller again", blue, QSize(375, 251), Qt::blue},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QImage picture = Preview::load(row.path, 400, std::nullopt, true);
        ASSERT_EQ(picture.size(), row.shown);
        for (const double y : {0.1, 0.5, 0.99}) {
            const QColor shown = ImageFiles::colourAt(picture, 0.5, y);
            EXPECT_TRUE(isNear(shown, row.colour)) << y << ": " << shown.name().toStdString();
        }
    }
}

// The loupe's full-size picture of a photo large enough for other cores to fault its pages
// in ahead of the decoder: every pixel, to the last row, is the one the decoder's own
// row-by-row reading gives.
TEST(CameraJpeg, FullPictureOfALargePhotoKeepsEveryPixel)
{
    QTemporaryDir dir;
    const QSize size(4800, 3200);
    ASSERT_GE(std::size_t(size.width()) * size.height() * 4, PagesAhead::worthBytes);
    const QString path = ImageFiles::writeJpeg(dir.filePath(QStringLiteral("large.JPG")), size);
    const QImage full = CameraJpeg::fullPicture(path, std::nullopt);
    const QImage rows = JpegRegion::decode(readAll(path), QRect(QPoint(), size)).picture;
    ASSERT_EQ(full.size(), size);
    ASSERT_EQ(rows.size(), size);
    EXPECT_EQ(full.convertToFormat(QImage::Format_RGB32), rows);
}

// The full-size picture is the photo's own, turned to its orientation, unless the camera
// embedded a preview of nearly its size, which the general path then serves.
TEST(CameraJpeg, FullPictureIsThePhotosOwnUnlessAPreviewNearlyMatchesIt)
{
    QTemporaryDir dir;
    const struct
    {
        const char *name;
        QSize preview;
        int orientation;
        QSize shown; // 0 × 0: no picture here
    } rows[] = {
        {"small-preview", QSize(400, 267), 1, QSize(1200, 800)},
        {"small-preview-turned", QSize(400, 267), 6, QSize(800, 1200)},
        {"preview-of-nearly-its-size", QSize(1100, 733), 1, QSize(0, 0)},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = writeCameraJpeg(dir, QStringLiteral("%1.JPG").arg(row.name), QSize(1200, 800),
                                             row.preview, row.orientation);
        const QImage full = CameraJpeg::fullPicture(path, std::nullopt);
        ASSERT_EQ(full.size(), row.shown);
        if (!full.isNull()) {
            EXPECT_TRUE(isNear(ImageFiles::colourAt(full, 0.5, 0.9), Qt::red));
        }
    }
}
