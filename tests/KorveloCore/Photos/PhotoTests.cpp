/*
 * Pins down what a Photo answers from its path: the default sidecar, the kind of file and the
 * frame number, along with the neutral values of a new one. No test creates the paths under /a, so
 * those answers must come without a readable file. Only the flat preview test writes a file,
 * because its name alone would not settle the matter.
 */
#include "KorveloCore/Photos/Photo.h"

#include "tests/support/Insta360Trailer.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(Photo, DefaultsOfANewPhoto)
{
    const Photo photo("/a/IMG_0001.CR3");
    EXPECT_EQ(photo.url(), "/a/IMG_0001.CR3");
    EXPECT_EQ(photo.sidecar(), "/a/IMG_0001.XMP");
    EXPECT_EQ(photo.name(), "IMG_0001.CR3");
    EXPECT_EQ(photo.rating(), 0);
    EXPECT_EQ(photo.colorClass(), 0);
    EXPECT_FALSE(photo.isTagged());
    EXPECT_FALSE(photo.isLocked());
    EXPECT_EQ(photo.orientation(), std::nullopt);
    EXPECT_EQ(photo.crop(), std::nullopt);
    EXPECT_EQ(photo.fileDate(), std::nullopt);
    EXPECT_EQ(photo.companionJPEG(), std::nullopt);
    EXPECT_TRUE(photo.extraFiles().isEmpty());
}

TEST(Photo, SidecarNames)
{
    // A sidecar given to the constructor wins over the derived name.
    EXPECT_EQ(Photo("/a/clip.mp4", "/a/clip.mp4.xmp").sidecar(), "/a/clip.mp4.xmp");
    EXPECT_EQ(Photo("/a/README").sidecar(), "/a/README.XMP");
    // Only the last suffix is replaced, and a dot in a folder name does not count:
    // /a.b/IMG.tar.CR3 gives /a.b/IMG.tar.XMP.
    EXPECT_EQ(Photo("/a.b/IMG.tar.CR3").sidecar(), "/a.b/IMG.tar.XMP");
}

TEST(Photo, KindsByExtension)
{
    struct Row
    {
        const char *url;
        bool raw, video, is360;
    };
    const Row rows[] = {
        {"/a/IMG.CR3", true, false, false},  {"/a/IMG.dng", true, false, false},  {"/a/IMG.jpg", false, false, false},
        {"/a/IMG.psd", false, false, false}, {"/a/clip.MP4", false, true, false}, {"/a/x.insv", false, true, true},
        {"/a/x.360", false, true, true},     {"/a/README", false, false, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.url);
        const Photo photo(row.url);
        EXPECT_EQ(photo.isRAW(), row.raw);
        EXPECT_EQ(photo.isVideo(), row.video);
        EXPECT_EQ(photo.is360(), row.is360);
    }
}

TEST(Photo, AFlatPreviewIsAVideoButNot360)
{
    QTemporaryDir dir;
    const QString flat = dir.filePath("holiday.LRV");
    Insta360Trailer::write(flat, {{1, Insta360Trailer::textField(54, "1_1920_960")}});
    // This file is never written, so is360() has no trailer to read and must answer without one.
    const QString fisheye = dir.filePath("LRV_20240101_120000_01_001.lrv");
    const Photo flatPhoto(flat);
    EXPECT_TRUE(flatPhoto.isVideo());
    EXPECT_FALSE(flatPhoto.is360());
    EXPECT_TRUE(Photo(fisheye).is360());
}

TEST(Photo, FrameNumber)
{
    // The number must stand right before the extension. Its last six characters count, padded with
    // zeros on the left: 01234567 gives 234567, while 0042b ends in a letter and gives 000000.
    const std::pair<const char *, const char *> rows[] = {
        {"IMG_1234.CR3", "001234"},
        {"DSC01234567.NEF", "234567"},
        {"12345678.jpg", "345678"},
        {"A7_0042b.jpg", "000000"},
        {"shot.jpg", "000000"},
        {"frame_\u0661\u0662.jpg", "0000\u0661\u0662"}, // Arabic-Indic digits are numbers too
        {"Ⅻ7.jpg", "0000Ⅻ7"},                          // so is a Roman numeral
    };
    for (const auto &[name, expected] : rows)
        EXPECT_EQ(Photo(QStringLiteral("/a/") + QString::fromUtf8(name)).frameNumber(), QString::fromUtf8(expected)) << name;
}
