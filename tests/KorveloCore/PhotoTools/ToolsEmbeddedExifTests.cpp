#include "KorveloCore/PhotoTools/Tools_EmbeddedExif.h"

#include "KorveloCore/FileFormats/JpegSegments.h"
#include "KorveloCore/Metadata/XMP.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/OutsideChecks.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestSigner.h"
#include "tests/support/Wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>
#include <gtest/gtest.h>

using TestFiles::contents;
using TestFiles::put;

namespace {

QDateTime localOnTheDay(int hour, int minute, int second, int msec = 0)
{
    return QDateTime(QDate(2024, 5, 1), QTime(hour, minute, second, msec));
}

QStringList leftovers(const QString &folder)
{
    return QDir(folder).entryList(QStringList{QStringLiteral(".kv-*")}, QDir::Files | QDir::Hidden);
}

std::optional<XMP::WriteError::Reason> refusal(const std::function<void()> &write)
{
    try {
        write();
    } catch (const XMP::WriteError &error) {
        return error.reason();
    }
    return std::nullopt;
}

// The modification time set an hour back, so that a later write shows.
QDateTime backdate(const QString &path)
{
    const QDateTime stamp = QFileInfo(path).lastModified().addSecs(-3600);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadWrite) && file.setFileTime(stamp, QFileDevice::FileModificationTime));
    return stamp;
}

} // namespace

// The capture date goes where each kind of photo keeps its metadata, read back by an
// independent tool with the picture as it was; the first version is kept, an identical
// second write changes nothing, and a later date is written over the first in place.
TEST(ToolsEmbeddedExif, setCaptureDateWritesWhereEachPhotoKeepsItsMetadata)
{
    // Where the date goes; Exif pictures that the outside decoders read are compared.
    enum class Where { Sidecar, Packet, Exif, ExifOfAnUndecodablePicture };
    struct Row
    {
        const char *sample; // a camera sample, or the HEIC a phone writes
        Where where;
        const char *expected; // for the date 0.996 s past 12:34:56
        bool keepsAnOriginal; // the photo's first version lies under the backup root
    };
    // A sidecar cuts the fraction to .99; EXIF rounds it to the nearest hundredth, which
    // here is the next second.
    const Row rows[] = {
        {"CanonRaw.cr2", Where::Sidecar, "2024:05:01 12:34:56.99", false},
        {"Nikon.nef", Where::Sidecar, "2024:05:01 12:34:56.99", false},
        {"Photoshop.psd", Where::Packet, "2024:05:01 12:34:56.99", true},
        {"Canon.jpg", Where::Exif, "2024:05:01 12:34:57.00", true},
        {"ExifTool.tif", Where::Exif, "2024:05:01 12:34:57.00", true},
        {"QuickTime.heic", Where::ExifOfAnUndecodablePicture, "2024:05:01 12:34:57.00", true},
        {"phone.heic", Where::Exif, "2024:05:01 12:34:57.00", true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.sample);
        QTemporaryDir dir;
        const QString name = QString::fromLatin1(row.sample);
        const QString path = name == QStringLiteral("phone.heic") ? Fixtures::writePhoneHeic(dir.path(), name)
                                                                  : ImageFiles::copySample(name, dir.path());
        const Photo photo(path);
        const QString backupRoot = dir.filePath(QStringLiteral("Safety"));
        const QByteArray before = contents(path);
        const bool exif = row.where == Where::Exif || row.where == Where::ExifOfAnUndecodablePicture;
        const QImage pixels = row.where == Where::Exif ? OutsideChecks::pixels(path) : QImage();

        // The original and the digitized time, as ExifTool reads them.
        const auto times = [&](const QString &file) {
            if (!exif)
                return QStringList{OutsideChecks::exiftool(file, QStringLiteral("XMP-exif:DateTimeOriginal")),
                                   OutsideChecks::exiftool(file, QStringLiteral("XMP-photoshop:DateCreated"))};
            const auto exifTime = [&](const char *date, const char *fraction) {
                return OutsideChecks::exiftool(file, QString::fromLatin1(date)) + QLatin1Char('.')
                    + OutsideChecks::exiftool(file, QString::fromLatin1(fraction));
            };
            return QStringList{exifTime("ExifIFD:DateTimeOriginal", "ExifIFD:SubSecTimeOriginal"),
                               exifTime("ExifIFD:CreateDate", "ExifIFD:SubSecTimeDigitized")};
        };

        Tools::setCaptureDate(photo, localOnTheDay(12, 34, 56, 996), backupRoot);
        const QString written = row.where == Where::Sidecar ? photo.sidecar() : path;
        EXPECT_EQ(times(written), QStringList(2, QString::fromLatin1(row.expected)));
        if (exif) {
            if (!pixels.isNull()) {
                EXPECT_EQ(OutsideChecks::pixels(path), pixels);
            }
            EXPECT_EQ(OutsideChecks::warnings(path), OutsideChecks::warnings(backupRoot + path));
        }
        EXPECT_EQ(QFileInfo::exists(backupRoot + path), row.keepsAnOriginal);
        EXPECT_EQ(row.keepsAnOriginal ? contents(backupRoot + path) : contents(path), before);

        const QByteArray once = contents(written);
        const QDateTime stamp = backdate(written);
        Tools::setCaptureDate(photo, localOnTheDay(12, 34, 56, 996), backupRoot);
        EXPECT_EQ(contents(written), once);
        EXPECT_EQ(QFileInfo(written).lastModified(), stamp) << "the same date is not written again";

        if (exif) {
            Tools::setCaptureDate(photo, localOnTheDay(9, 8, 7, 654), backupRoot);
            EXPECT_EQ(times(path), QStringList(2, QStringLiteral("2024:05:01 09:08:07.65")));
            EXPECT_EQ(contents(path).size(), once.size()) << "a date written over another changes only its bytes";
            EXPECT_EQ(contents(backupRoot + path), before) << "the first version stays";
        }
        EXPECT_EQ(leftovers(dir.path()), QStringList());
    }
}

// A JPEG without EXIF gets the smallest EXIF segment that holds the date.
TEST(ToolsEmbeddedExif, aJpegWithoutExifGetsOne)
{
    QTemporaryDir dir;
    const QString path = ImageFiles::writeJpeg(dir.filePath(QStringLiteral("IMG_0001.JPG")), {64, 48});
    const QByteArray scan = OutsideChecks::jpegScan(path);
    Tools::setCaptureDate(Photo(path), localOnTheDay(8, 0, 0, 120), std::nullopt);
    EXPECT_EQ(OutsideChecks::exiftool(path, QStringLiteral("Composite:SubSecDateTimeOriginal")), QStringLiteral("2024:05:01 08:00:00.12"));
    EXPECT_EQ(OutsideChecks::jpegScan(path), scan);
    EXPECT_TRUE(OutsideChecks::exiv2Reads(path));
}

// A JPEG's own XMP keeps in step with its EXIF: each capture-date property the packet
// holds takes the new date, none is added to a packet without it, and a JPEG without XMP
// is given none.
TEST(ToolsEmbeddedExif, setCaptureDateChangesTheDatesTheJpegsOwnXmpHolds)
{
    const QStringList properties{QStringLiteral("XMP-xmp:CreateDate"), QStringLiteral("XMP-exif:DateTimeOriginal"),
                                 QStringLiteral("XMP-photoshop:DateCreated")};
    const QString old = QStringLiteral("2020:01:01 00:00:00");
    const QString written = QStringLiteral("2024:05:01 12:34:56.99");
    const struct
    {
        const char *name;
        QStringList held; // the properties the file's packet holds before the change
    } rows[] = {
        {"all-three", properties},
        {"create-date-only", {properties[0]}},
        {"photoshop-date-only", {properties[2]}},
        {"no-xmp", {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir dir;
        const QString path = ImageFiles::writeJpeg(dir.filePath(QStringLiteral("IMG_0001.JPG")), {64, 48});
        QStringList assignments;
        for (const QString &property : row.held)
            assignments.append(QStringLiteral("-%1=%2").arg(property, old));
        if (!assignments.isEmpty()) {
            ASSERT_TRUE(ImageFiles::exiftoolWrite(assignments, path));
        }

        Tools::setCaptureDate(Photo(path), localOnTheDay(12, 34, 56, 996), std::nullopt);
        for (const QString &property : properties)
            EXPECT_EQ(OutsideChecks::exiftool(path, property), row.held.contains(property) ? written : QString()) << property.toStdString();
        EXPECT_EQ(OutsideChecks::exiftool(path, QStringLiteral("ExifIFD:DateTimeOriginal")), QStringLiteral("2024:05:01 12:34:57"));
        EXPECT_EQ(leftovers(dir.path()), QStringList());
    }
}

// What can't be written safely is refused before anything changes: the file, and no
// safety copy or temporary left behind.
TEST(ToolsEmbeddedExif, aRefusedWriteLeavesTheFileAsItWas)
{
    QTemporaryDir dir;
    const auto file = [&](const char *name, const QByteArray &bytes) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        put(path, bytes);
        return path;
    };
    const TestSigner signer;
    const QByteArray plain = contents(ImageFiles::sample(QStringLiteral("Canon.jpg")));
    const QString signedJpeg = file("SIGNED.JPG", signer.signJpeg(plain, {}));
    QByteArray lying = plain;
    const JpegSegments::Walk walk = JpegSegments::walk(lying);
    const auto exif = std::find_if(walk.segments.begin(), walk.segments.end(), [](const auto &s) { return s.marker == JpegSegments::APP1; });
    ASSERT_NE(exif, walk.segments.end());
    // IFD0 said to lie far past the segment's end.
    lying.replace(exif->payloadOffset() + 10, 4, lying.at(exif->payloadOffset() + 6) == 'I' ? QByteArray("\0\0\0\x7F", 4) : QByteArray("\x7F\0\0\0", 4));
    const QString damaged = file("DAMAGED.JPG", lying);
    const QString text = file("TEXT.JPG", "not a picture");
    const QString locked = ImageFiles::copySample(QStringLiteral("Canon.jpg"), dir.path(), QStringLiteral("LOCKED.JPG"));
    ASSERT_TRUE(QFile::setPermissions(locked, QFile::ReadOwner));
    const QString psd = ImageFiles::copySample(QStringLiteral("Photoshop.psd"), dir.path());
    const QString blockedRoot = file("NotAFolder", "a file where the backup root would go");

    const struct
    {
        QString file;
        std::function<void(const Photo &)> write;
        XMP::WriteError::Reason reason;
    } cases[] = {
        {signedJpeg, [](const Photo &p) { Tools::setCaptureDate(p, localOnTheDay(12, 0, 0), std::nullopt); }, XMP::WriteError::Reason::Signed},
        {damaged, [](const Photo &p) { Tools::setCaptureDate(p, localOnTheDay(12, 0, 0), std::nullopt); }, XMP::WriteError::Reason::CannotEdit},
        {text, [](const Photo &p) { Tools::setCaptureDate(p, localOnTheDay(12, 0, 0), std::nullopt); }, XMP::WriteError::Reason::CannotEdit},
        {locked, [](const Photo &p) { Tools::setCaptureDate(p, localOnTheDay(12, 0, 0), std::nullopt); }, XMP::WriteError::Reason::ReadOnly},
        {signedJpeg, [](const Photo &p) { Tools::setResolution(p, 300, std::nullopt); }, XMP::WriteError::Reason::Signed},
        {psd, [](const Photo &p) { Tools::setResolution(p, 240, std::nullopt); }, XMP::WriteError::Reason::WouldBreakFile},
        {ImageFiles::copySample(QStringLiteral("Canon.jpg"), dir.path()),
         [&](const Photo &p) { Tools::setCaptureDate(p, localOnTheDay(12, 0, 0), blockedRoot); }, XMP::WriteError::Reason::BackupFailed},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable(QFileInfo(c.file).fileName()));
        const QByteArray before = contents(c.file);
        EXPECT_EQ(refusal([&] { c.write(Photo(c.file)); }), c.reason);
        EXPECT_EQ(contents(c.file), before);
        EXPECT_FALSE(QFileInfo::exists(Photo(c.file).sidecar()));
    }
    EXPECT_EQ(leftovers(dir.path()), QStringList());
}

// The resolution goes into a JPEG's, TIFF's and HEIC's own EXIF, and into a RAW's sidecar.
TEST(ToolsEmbeddedExif, setResolutionWritesWhereEachPhotoKeepsItsMetadata)
{
    for (const char *sample : {"Canon.jpg", "ExifTool.tif", "QuickTime.heic", "Nikon.nef"}) {
        SCOPED_TRACE(sample);
        QTemporaryDir dir;
        const QString path = ImageFiles::copySample(QString::fromLatin1(sample), dir.path());
        const Photo photo(path);
        const QString backupRoot = dir.filePath(QStringLiteral("Safety"));
        const QByteArray before = contents(path);
        Tools::setResolution(photo, 300, backupRoot);
        const bool inSidecar = QByteArrayView(sample).endsWith("nef");
        const QString written = inSidecar ? photo.sidecar() : path;
        const QString group = inSidecar ? QStringLiteral("XMP-tiff:") : QStringLiteral("IFD0:");
        EXPECT_EQ(OutsideChecks::exiftool(written, group + QStringLiteral("XResolution")), QStringLiteral("300"));
        EXPECT_EQ(OutsideChecks::exiftool(written, group + QStringLiteral("YResolution")), QStringLiteral("300"));
        EXPECT_EQ(OutsideChecks::exiftool(written, group + QStringLiteral("ResolutionUnit")), QStringLiteral("inches"));
        if (inSidecar)
            EXPECT_NE(QString::fromUtf8(contents(written)).indexOf(QStringLiteral("3000000/10000")), -1);
        else
            EXPECT_EQ(contents(backupRoot + path), before);
    }
}

// A capture date waits for the other metadata writes of the process (a caption from a
// panel, another sheet's queue): a read-modify-write between theirs would revert one.
TEST(ToolsEmbeddedExif, aCaptureDateWaitsForOtherMetadataWrites)
{
    QTemporaryDir dir;
    const Photo photo(ImageFiles::copySample(QStringLiteral("Canon.jpg"), dir.path()));
    const QByteArray before = contents(photo.url());
    std::unique_lock held(XMP::fileLock());
    auto writing = QtConcurrent::run([&] { Tools::setCaptureDate(photo, localOnTheDay(12, 0, 0), std::nullopt); });
    ASSERT_TRUE(Wait::untilBlockedOn(XMP::fileLock().native_handle())) << "an EXIF rewrite takes the lock";
    EXPECT_FALSE(writing.isFinished());
    EXPECT_EQ(contents(photo.url()), before);
    held.unlock();
    writing.waitForFinished();
    EXPECT_EQ(OutsideChecks::exiftool(photo.url(), QStringLiteral("ExifIFD:DateTimeOriginal")), QStringLiteral("2024:05:01 12:00:00"));
}
