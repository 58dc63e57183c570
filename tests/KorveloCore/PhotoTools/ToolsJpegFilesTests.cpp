/*
 * Checks two JPEG repairs, cutting what follows the picture and embedding an sRGB profile, on
 * files made in a temporary folder. The tests keep the bytes from before, run a repair, then
 * compare the photo and the first version kept under the backup root. A file with nothing to
 * repair gives 0 or false, while one that can't be rewritten throws XMP::WriteError. The batch
 * calls hand that exception back in the file's own result instead, so the other files go on.
 */
#include "KorveloCore/PhotoTools/Tools_JpegFiles.h"

#include "KorveloCore/FileFormats/JpegSegments.h"
#include "KorveloCore/Imaging/ColorProfiles.h"
#include "KorveloCore/Metadata/XMP.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/OutsideChecks.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TmpfsMount.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using TestFiles::contents;
using TestFiles::put;

namespace {

// GoogleTest makes a new object for each test, so each starts with an empty folder and no safety
// copies.
class ToolsJpegFiles : public testing::Test
{
protected:
    QString path(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    // Only named here, not created, so a test can look for its absence or put a plain file in its
    // place. A copy lies at this root followed by the photo's full path: /t/Safety and /t/A.JPG
    // give /t/Safety/t/A.JPG.
    QString backupRoot() const { return m_dir.filePath(QStringLiteral("Safety")); }
    // A JPEG whose EXIF carries a thumbnail, itself a JPEG with its own end marker.
    QString withThumbnail() const
    {
        const QString thumbnail = ImageFiles::writeJpeg(path("thumb.jpg"), {32, 24});
        const QString photo = ImageFiles::writeJpeg(path("IMG_0001.JPG"), {320, 240});
        // With <= ExifTool reads the tag's value from the file named after it, so the thumbnail
        // must stay on disk until this returns.
        EXPECT_TRUE(ImageFiles::exiftoolWrite({QStringLiteral("-ThumbnailImage<=") + thumbnail}, photo));
        QFile::remove(thumbnail);
        return photo;
    }
    // A picture of noise, whose data runs well past what is written from memory rather
    // than copied by the kernel.
    QByteArray noisyPicture() const
    {
        QImage image(640, 480, QImage::Format_RGB32);
        // A fixed formula gives the same pixels on each run, yet neighbours differ too much to
        // compress well. The products wrap at 32 bits: pixel (1, 1) gets 0x9E3779B1 ^ 0x9E37 =
        // 0x9E37E786, of which RGB32 uses the low three bytes.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, quint32(x * 2654435761u ^ y * 40503u));
        const QString file = path("noise.jpg");
        image.save(file, "JPG", 95);
        const QByteArray bytes = contents(file);
        QFile::remove(file);
        return bytes;
    }
    QStringList leftovers() const
    {
        // Names that start with a dot are listed only with QDir::Hidden; without it this would be
        // empty whatever was left.
        return QDir(m_dir.path()).entryList(QStringList{QStringLiteral(".kv-*")}, QDir::Files | QDir::Hidden);
    }

    QTemporaryDir m_dir;
};

} // namespace

// 1,000 bytes a camera appended are cut, never at the thumbnail's end marker, the file's
// first version kept and its mode too.
TEST_F(ToolsJpegFiles, trimCutsWhatFollowsThePictureKeepingTheOriginal)
{
    const QString photo = withThumbnail();
    const QByteArray picture = contents(photo);
    ASSERT_GT(picture.indexOf("\xff\xd9"), 0);
    // Without an earlier FF D9, a cut at the first marker found would pass as well as one at the
    // picture's real end.
    ASSERT_LT(picture.indexOf("\xff\xd9"), picture.size() - 2) << "the thumbnail ends inside the file";
    put(photo, picture + QByteArray(1000, 'x'));
    ASSERT_EQ(chmod(QFile::encodeName(photo).constData(), 0640), 0);

    EXPECT_EQ(Tools::jpegEnd(contents(photo)), picture.size());
    EXPECT_EQ(Tools::trimJPEG(photo, backupRoot()), 1000);
    EXPECT_EQ(contents(photo), picture);
    EXPECT_EQ(contents(backupRoot() + photo), picture + QByteArray(1000, 'x'));
    struct stat status {};
    ASSERT_EQ(stat(QFile::encodeName(photo).constData(), &status), 0);
    // st_mode holds the file type too: 0100640 for a plain file, of which the mask leaves 0640.
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(OutsideChecks::warnings(photo), QStringList{QStringLiteral("Validate: OK")});
    EXPECT_EQ(Tools::trimJPEG(photo, backupRoot()), 0) << "nothing more to cut";
    EXPECT_EQ(leftovers(), QStringList());
}

// Files whose end can't be found are left as they are.
TEST_F(ToolsJpegFiles, filesWithoutAFindableEndAreLeftAlone)
{
    const QByteArray picture = contents(ImageFiles::writeJpeg(path("IMG_0002.JPG"), {64, 48}));
    const qint64 scan = JpegSegments::walk(picture).end;
    struct Row
    {
        const char *name;
        QByteArray bytes;
    };
    // The first row loses its FF D8 and must keep even the 100 bytes after the picture; the second
    // loses only its two-byte end marker.
    const Row rows[] = {
        {"no start of image", picture.sliced(2) + QByteArray(100, 'x')},
        {"a scan that never ends", picture.first(picture.size() - 2)},
        {"cut inside the headers", picture.first(scan - 10)},
        {"too short", QByteArray("\xff\xd8\xff", 3)},
    };
    for (const Row &row : rows) {
        put(path("IMG_0003.JPG"), row.bytes);
        EXPECT_EQ(Tools::jpegEnd(row.bytes), std::nullopt) << row.name;
        EXPECT_EQ(Tools::trimJPEG(path("IMG_0003.JPG"), backupRoot()), 0) << row.name;
        EXPECT_EQ(contents(path("IMG_0003.JPG")), row.bytes) << row.name;
    }
    // Its absence after four rows shows that a file left unchanged gets no safety copy.
    EXPECT_FALSE(QFileInfo::exists(backupRoot()));
}

// The profile goes in as one segment after the EXIF block, read as sRGB by LittleCMS and
// ExifTool; the picture's data unchanged.
TEST_F(ToolsJpegFiles, embedSRGBAddsOneProfileSegmentAfterTheExif)
{
    const QString photo = withThumbnail();
    const QByteArray before = contents(photo);
    ASSERT_TRUE(Tools::embedSRGB(photo, backupRoot()));
    const QByteArray after = contents(photo);
    const QList<JpegSegments::Segment> segments = JpegSegments::walk(after).segments;
    // Ends as the index of the last APP1 segment; -1 means none, and is caught below before it is
    // used as an index.
    qsizetype exif = -1;
    QList<JpegSegments::Segment> profiles;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        if (segments[i].marker == JpegSegments::APP1)
            exif = i;
        // 0xE2 is APP2, which other kinds of data use too, so the signature has to match as well.
        if (segments[i].marker == 0xE2 && JpegSegments::hasSignature(after, segments[i], "ICC_PROFILE"))
            profiles.append(segments[i]);
    }
    ASSERT_EQ(profiles.size(), 1);
    ASSERT_GE(exif, 0);
    EXPECT_EQ(profiles.first().offset, segments[exif].end());
    // "ICC_PROFILE" and its null byte fill payload bytes 0 to 11. Byte 12 is the chunk's number
    // and byte 13 the count of chunks, both 1 for a single segment; the profile starts at 14.
    EXPECT_EQ(after.at(profiles.first().payloadOffset() + 12), 1);
    EXPECT_EQ(after.at(profiles.first().payloadOffset() + 13), 1);
    const QByteArray profile = after.sliced(profiles.first().payloadOffset() + 14, profiles.first().payloadSize() - 14);
    EXPECT_EQ(profile, ColorProfiles::sRGBProfile());
    EXPECT_TRUE(ColorProfiles::description(profile).contains(QStringLiteral("sRGB")));
    EXPECT_TRUE(OutsideChecks::exiftool(photo, QStringLiteral("ICC_Profile:ProfileDescription")).contains(QStringLiteral("sRGB")));
    EXPECT_EQ(JpegSegments::scanData(after), JpegSegments::scanData(before));
    EXPECT_EQ(contents(backupRoot() + photo), before);

    EXPECT_FALSE(Tools::embedSRGB(photo, backupRoot())) << "a profile is there already";
    EXPECT_EQ(contents(photo), after);
    put(path("notes.jpg"), "not a picture");
    EXPECT_FALSE(Tools::embedSRGB(path("notes.jpg"), backupRoot()));
    EXPECT_EQ(contents(path("notes.jpg")), QByteArray("not a picture"));
    EXPECT_EQ(leftovers(), QStringList());
}

// A safety copy that can't be made stops the rewrite.
TEST_F(ToolsJpegFiles, aFailedSafetyCopyLeavesTheFileUntouched)
{
    const QString photo = withThumbnail();
    // The extra bytes give trimJPEG something to cut; otherwise it would return 0 with no rewrite
    // to make a copy for.
    const QByteArray before = contents(photo) + QByteArray(1000, 'x');
    put(photo, before);
    // No folder can be made beneath a plain file, so the copy fails whatever rights the user has.
    put(backupRoot(), "a file where the backup folder should be");
    EXPECT_THROW(Tools::trimJPEG(photo, backupRoot()), XMP::WriteError);
    EXPECT_THROW(Tools::embedSRGB(photo, backupRoot()), XMP::WriteError);
    EXPECT_EQ(contents(photo), before);
    EXPECT_EQ(leftovers(), QStringList());
}

// A disk too full for the rewritten file: the photo stays as it was, no temporary left.
TEST_F(ToolsJpegFiles, aFullDiskLeavesThePhotoAsItWas)
{
    TmpfsMount volume(256 * 1024);
    if (!volume.isMounted())
        GTEST_SKIP() << volume.reason().toStdString();
    const QByteArray picture = contents(ImageFiles::writeJpeg(path("IMG_0004.JPG"), {640, 480}));
    const QString photo = volume.filePath(QStringLiteral("IMG_0004.JPG"));
    put(photo, picture);
    // Fill the rest of the disk, so the photo's rewrite can't be written beside it.
    QFile filler(volume.filePath(QStringLiteral("filler")));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    // QFile buffers, so write() alone can report success for bytes the disk has no room for;
    // flush() brings the failure out.
    while (filler.write(QByteArray(4096, 'f')) == 4096 && filler.flush()) {
    }
    filler.close();
    // No backup root is given, so the error comes from the rewrite and not from a safety copy.
    EXPECT_THROW(Tools::embedSRGB(photo, std::nullopt), XMP::WriteError);
    EXPECT_EQ(contents(photo), picture);
    EXPECT_EQ(QDir(volume.path()).entryList(QStringList{QStringLiteral(".kv-*")}, QDir::Files | QDir::Hidden),
              QStringList());
}

// A batch repairs each file as a call for it alone would and tells each one's outcome in
// order; a file that fails stops no other, and a file named twice is repaired once. More
// files than run side by side, so rounds follow one another.
TEST_F(ToolsJpegFiles, aBatchRepairsEachFileAsAloneAndTellsEachFailure)
{
    const QByteArray picture = noisyPicture();
    ASSERT_GT(picture.size(), 128 * 1024);
    struct Row
    {
        const char *name;
        QByteArray bytes;
        bool locked;
        bool trimmed;
        bool profiled;
    };
    // IMG_3 is no JPEG, which counts as unchanged, not as a failure. IMG_4 has bytes to cut but is
    // locked, so both repairs fail. IMG_5 is the picture twice over, and the cut falls at the end
    // of the first.
    const Row rows[] = {
        {"IMG_1.JPG", picture + QByteArray(300 * 1024, 'x'), false, true, true},
        {"IMG_2.JPG", picture, false, false, true},
        {"IMG_3.JPG", "not a picture", false, false, false},
        {"IMG_4.JPG", picture + QByteArray(1000, 'y'), true, false, false},
        {"IMG_5.JPG", picture + picture, false, true, true},
        {"IMG_6.JPG", picture + QByteArray(10, 'z'), false, true, true},
    };
    QStringList files;
    for (const Row &row : rows) {
        files.append(path(row.name));
        put(files.last(), row.bytes);
        if (row.locked) {
            ASSERT_EQ(chmod(QFile::encodeName(files.last()).constData(), 0444), 0);
        }
    }

    const QList<Tools::JpegRepair> trims = Tools::trimJPEGs(files, backupRoot());
    // Works on the files as the trim left them, so the sizes checked below are those after both
    // repairs.
    const QList<Tools::JpegRepair> profiles = Tools::embedSRGBs(files, backupRoot());
    ASSERT_EQ(trims.size(), files.size());
    ASSERT_EQ(profiles.size(), files.size());
    for (qsizetype i = 0; i < files.size(); ++i) {
        const Row &row = rows[i];
        EXPECT_EQ(trims[i].changed, row.trimmed) << row.name;
        EXPECT_EQ(profiles[i].changed, row.profiled) << row.name;
        EXPECT_EQ(bool(trims[i].failure), row.locked) << row.name;
        EXPECT_EQ(bool(profiles[i].failure), row.locked) << row.name;
        const QByteArray after = contents(files[i]);
        if (!row.profiled) {
            EXPECT_EQ(after, row.bytes) << row.name;
            continue;
        }
        // The 18 bytes are the segment's marker (2), its length (2), the signature with its null
        // byte (12), and the chunk number and count (2).
        EXPECT_EQ(after.size(), picture.size() + ColorProfiles::sRGBProfile().size() + 18) << row.name;
        EXPECT_EQ(JpegSegments::scanData(after), JpegSegments::scanData(picture)) << row.name;
        // For the trimmed rows this also shows that the second repair doesn't replace the copy
        // made by the first.
        EXPECT_EQ(contents(backupRoot() + files[i]), row.bytes) << row.name;
    }
    // Index 3 is IMG_4.JPG, the locked row; rethrow_exception needs a pointer that isn't null.
    EXPECT_THROW(std::rethrow_exception(trims[3].failure), XMP::WriteError);

    put(path("IMG_7.JPG"), picture + QByteArray(1000, 'x'));
    // A repeated name still gets its own result, so the list returned matches the list given,
    // place for place.
    const QList<Tools::JpegRepair> twice = Tools::trimJPEGs({path("IMG_7.JPG"), path("IMG_7.JPG")}, backupRoot());
    ASSERT_EQ(twice.size(), 2);
    EXPECT_TRUE(twice[0].changed);
    EXPECT_FALSE(twice[1].changed || twice[1].failure) << "named again";
    EXPECT_EQ(contents(path("IMG_7.JPG")), picture);
    EXPECT_EQ(leftovers(), QStringList());
}
