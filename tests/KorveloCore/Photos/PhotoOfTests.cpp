/*
 * Scans small folders of mixed camera files, then asks PhotoScanner::photoOf for each photo found
 * and compares the two answers as text lines.
 */
#include "KorveloCore/Photos/PhotoScanner.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Uses full paths and joins the file, its sidecar and any companion JPEG, so one comparison covers
// all three and a failure shows which differs.
QString describe(const Photo &photo)
{
    QString line = photo.url() + " xmp=" + photo.sidecar();
    if (photo.companionJPEG())
        line += " +" + *photo.companionJPEG();
    return line;
}

} // namespace

// Finding one file's photo must agree with the whole folder's scan, for every photo of it.
TEST(PhotoScanner, PhotoOfAgreesWithTheScan)
{
    // The sets mix cases where neighbours decide the answer: sidecars differing only in letter
    // case, a video and a JPEG of one stem, and two raw kinds of one stem.
    const QStringList folders[] = {
        {"IMG_0001.CR3", "IMG_0001.JPG", "img_0001.xmp", "IMG_0002.CR3", "IMG_0002.XMP"},
        {"DSC_6.NEF", "dsc_6.xmp", "Dsc_6.Xmp", "DSC_7.ARW"},
        {"clip.MP4", "clip.JPG", "clip.xmp", "clip.MP4.xmp", "other.MOV", "other.xmp"},
        {"A.CR3", "A.NEF", "A.JPG", "B.DNG", "b.tif"},
        {"scan.tif", "logo.PNG", "logo.xmp", "art.psd", "GS010123.360", "GS010123.THM"},
    };
    for (const QStringList &files : folders) {
        SCOPED_TRACE(files.join(' ').toStdString());
        QTemporaryDir dir;
        for (const QString &file : files) {
            QFile made(dir.filePath(file));
            ASSERT_TRUE(made.open(QIODevice::WriteOnly));
        }
        const QList<Photo> photos = PhotoScanner::scan(dir.path());
        ASSERT_FALSE(photos.isEmpty());
        for (const Photo &photo : photos) {
            const std::optional<Photo> found = PhotoScanner::photoOf(photo.url());
            ASSERT_TRUE(found.has_value()) << photo.url().toStdString();
            EXPECT_EQ(describe(*found), describe(photo));
            if (photo.companionJPEG()) {
                // A JPEG paired with a raw file is part of that photo and must not be found as a
                // photo of its own.
                EXPECT_EQ(PhotoScanner::photoOf(*photo.companionJPEG()), std::nullopt);
            }
        }
    }
    EXPECT_EQ(PhotoScanner::photoOf("/no/such/folder/a.NEF"), std::nullopt);
}
