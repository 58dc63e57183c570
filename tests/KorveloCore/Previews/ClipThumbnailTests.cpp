#include "KorveloCore/Previews/ClipThumbnail.h"
#include "KorveloCore/Previews/Preview.h"

#include "tests/KorveloCore/Media360/OffMainThread.h"
#include "tests/support/Insta360Trailer.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestVideos.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

bool colourNear(QColor actual, QColor expected)
{
    return std::abs(actual.red() - expected.red()) < 40 && std::abs(actual.green() - expected.green()) < 40
           && std::abs(actual.blue() - expected.blue()) < 40;
}

QImage solidPicture(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// A camera's thumbnail: a JPEG of 160 x 120 whatever the clip's shape, as Canon and GoPro
// cameras write them.
void cameraThumbnail(const QString &path, QColor colour, QSize size = {160, 120})
{
    ASSERT_TRUE(solidPicture(size, colour).save(path, "JPG"));
}

// The red clip a picture stands in for, three seconds, so its poster frame is taken one
// second in.
void redClip(const QString &path)
{
    TestVideos::plain(path, "red", QSize(640, 360), 3);
}

// The red clip with `picture` (an image file) as its container's cover.
void redClipWithCover(const QString &path, const QString &picture)
{
    const QString bare = path + ".bare.mp4";
    redClip(bare);
    TestVideos::ffmpeg({"-i", bare, "-i", picture, "-map", "0", "-map", "1", "-c", "copy", "-disposition:v:1", "attached_pic", "-f", "mp4", path});
    QFile::remove(bare);
}

// A dual-fisheye recording, its front lens red and its back lens blue.
void recording360(const QString &path)
{
    const QString clip = path + ".mp4";
    TestVideos::tracks(clip, {"color=c=red:s=512x256:r=1:d=2,drawbox=x=256:y=0:w=256:h=256:color=blue:t=fill"});
    Insta360Trailer::write(path, {{1, Insta360Trailer::textField(54, Insta360Trailer::sideBySideCalibration(512))}}, TestFiles::contents(clip));
}

QColor centreOf(const QImage &picture)
{
    return picture.pixelColor(picture.width() / 2, picture.height() / 2);
}

// What the file named as a thumbnail sidecar (or as another clip's) holds.
enum class SidecarKind { nothing, cameraThumbnail, largeJpeg, png, brokenJpeg, emptyFile };

void putSidecar(const QString &path, SidecarKind kind)
{
    switch (kind) {
    case SidecarKind::nothing:
        return;
    case SidecarKind::cameraThumbnail:
        return cameraThumbnail(path, Qt::green);
    case SidecarKind::largeJpeg:
        return cameraThumbnail(path, Qt::green, {1920, 1080});
    case SidecarKind::png:
        ASSERT_TRUE(solidPicture({160, 120}, Qt::green).save(path, "PNG"));
        return;
    case SidecarKind::brokenJpeg:
        return TestFiles::put(path, QByteArray("\xFF\xD8\xFF\xE0") + "not a picture after all");
    case SidecarKind::emptyFile:
        return TestFiles::put(path, {});
    }
}

} // namespace

// Which picture a clip's cell shows: the container's cover, else the camera's thumbnail
// beside the clip, else the frame; only for the sheet's cells, and only when large enough.
TEST(ClipThumbnail, PictureShown)
{
    QTemporaryDir dir;
    struct Row
    {
        const char *name;
        QString clip;
        const char *cover; // the cover's image format; none without
        QString besideName; // in the clip's folder
        SidecarKind beside;
        std::optional<int> maxPixel;
        bool thumbnail; // the sheet's cell
        QColor shown;
    };
    const Row rows[] = {
        {"a clip alone shows its frame", "MVI_0001.MOV", nullptr, {}, SidecarKind::nothing, 256, true, Qt::red},
        {"the container's cover", "cover.mp4", "JPG", {}, SidecarKind::nothing, 256, true, Qt::blue},
        {"a cover of another format", "png-cover.mp4", "PNG", {}, SidecarKind::nothing, 256, true, Qt::blue},
        {"the camera's thumbnail beside it", "GOPR0042.MP4", nullptr, "GOPR0042.THM", SidecarKind::cameraThumbnail, 256, true, Qt::green},
        {"the thumbnail's name in other letter case", "MVI_0002.MOV", nullptr, "mvi_0002.thm", SidecarKind::cameraThumbnail, 256, true, Qt::green},
        {"the cover before the camera's thumbnail", "both.mp4", "JPG", "both.THM", SidecarKind::cameraThumbnail, 256, true, Qt::blue},
        {"another clip's thumbnail", "GOPR0043.MP4", nullptr, "GOPR0044.THM", SidecarKind::cameraThumbnail, 256, true, Qt::red},
        {"a thumbnail that is no JPEG", "GOPR0045.MP4", nullptr, "GOPR0045.THM", SidecarKind::png, 256, true, Qt::red},
        {"a broken thumbnail", "GOPR0046.MP4", nullptr, "GOPR0046.THM", SidecarKind::brokenJpeg, 256, true, Qt::red},
        {"an empty thumbnail", "GOPR0047.MP4", nullptr, "GOPR0047.THM", SidecarKind::emptyFile, 256, true, Qt::red},
        {"a thumbnail under half the cell", "GOPR0048.MP4", nullptr, "GOPR0048.THM", SidecarKind::cameraThumbnail, 400, true, Qt::red},
        {"the loupe's full picture is the frame", "GOPR0049.MP4", nullptr, "GOPR0049.THM", SidecarKind::largeJpeg, std::nullopt, false, Qt::red},
        {"a picture for analysis is the frame", "GOPR0050.MP4", nullptr, "GOPR0050.THM", SidecarKind::cameraThumbnail, 256, false, Qt::red},
        {"a 360-degree recording keeps its view", "VID_20240512_101500_00_007.insv", nullptr, "VID_20240512_101500_00_007.THM",
         SidecarKind::cameraThumbnail, 256, true, Qt::red},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString folder = dir.filePath(row.clip + ".d");
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString clip = folder + '/' + row.clip;
        if (row.clip.endsWith(".insv")) {
            recording360(clip);
        } else if (row.cover) {
            const QString cover = folder + "/cover." + QString::fromLatin1(row.cover).toLower();
            ASSERT_TRUE(solidPicture({640, 360}, Qt::blue).save(cover, row.cover));
            redClipWithCover(clip, cover);
        } else {
            redClip(clip);
        }
        putSidecar(folder + '/' + row.besideName, row.beside);
        const QImage shown = offMainThread([&] { return Preview::load(clip, row.maxPixel, std::nullopt, row.thumbnail); });
        ASSERT_FALSE(shown.isNull());
        EXPECT_LE(std::max(shown.width(), shown.height()), row.maxPixel.value_or(1920) * 11 / 10);
        EXPECT_TRUE(colourNear(centreOf(shown), row.shown)) << centreOf(shown).name().toStdString();
    }
}

// The camera's picture is turned to the orientation the user shows the clip in, as its
// frame would be.
TEST(ClipThumbnail, TurnsToTheShownOrientation)
{
    QTemporaryDir dir;
    const QString clip = dir.filePath("GOPR0051.MP4");
    redClip(clip);
    QImage halves = solidPicture({160, 120}, Qt::green);
    QPainter(&halves).fillRect(0, 60, 160, 60, Qt::blue);
    ASSERT_TRUE(halves.save(dir.filePath("GOPR0051.THM"), "JPG"));
    // 6: turned a quarter clockwise, so the top half comes to the right.
    const QImage shown = offMainThread([&] { return Preview::load(clip, 256, 6, true); });
    ASSERT_EQ(shown.size(), QSize(120, 160));
    EXPECT_TRUE(colourNear(shown.pixelColor(110, 80), Qt::green));
    EXPECT_TRUE(colourNear(shown.pixelColor(10, 80), Qt::blue));
}

TEST(ClipThumbnail, Sidecar)
{
    QTemporaryDir dir;
    const struct
    {
        const char *name;
        QStringList files; // in the clip's folder; a folder where the name ends in "/"
        QString clip;
        std::optional<QString> found;
    } rows[] = {
        {"the camera's own names", {"GOPR0042.MP4", "GOPR0042.THM"}, "GOPR0042.MP4", "GOPR0042.THM"},
        {"lower-cased by a copy", {"MVI_0001.MOV", "mvi_0001.thm"}, "MVI_0001.MOV", "mvi_0001.thm"},
        {"a base name only begun", {"MVI_0002.MOV", "MVI_000.THM", "MVI_00021.THM"}, "MVI_0002.MOV", std::nullopt},
        {"the clip's whole name", {"MVI_0003.MOV", "MVI_0003.MOV.THM"}, "MVI_0003.MOV", std::nullopt},
        {"a hidden copy's leftover", {"MVI_0004.MOV", "._MVI_0004.THM"}, "MVI_0004.MOV", std::nullopt},
        {"a folder of the name", {"MVI_0005.MOV", "MVI_0005.THM/"}, "MVI_0005.MOV", std::nullopt},
        {"none", {"MVI_0006.MOV", "MVI_0006.JPG"}, "MVI_0006.MOV", std::nullopt},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QString folder = dir.filePath(row.name);
        for (const QString &file : row.files) {
            if (file.endsWith('/')) {
                ASSERT_TRUE(QDir().mkpath(folder + '/' + file));
            } else {
                TestFiles::put(folder + '/' + file, "x");
            }
        }
        const std::optional<QString> found = ClipThumbnail::sidecar(folder + '/' + row.clip);
        ASSERT_EQ(found.has_value(), row.found.has_value());
        if (found) {
            EXPECT_EQ(*found, folder + '/' + *row.found);
        }
    }
}
