#include "KorveloCore/Metadata/Tools.h"
#include "KorveloCore/Metadata/XMP.h"
#include "tests/support/OutsideChecks.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using TestFiles::contents;
using TestFiles::put;

namespace {

QString sidecarWith(const QString &value)
{
    return QStringLiteral("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                          "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
                          "xmlns:exif=\"http://ns.adobe.com/exif/1.0/\" exif:DateTimeOriginal=\"%1\"/></rdf:RDF></x:xmpmeta>")
        .arg(value);
}

QDateTime local(int hour, int minute, int second, int msec = 0)
{
    return QDateTime(QDate(2024, 5, 1), QTime(hour, minute, second, msec));
}

QString sample(const QString &name)
{
    return QStringLiteral(KORVELO_CAMERA_SAMPLES "/") + name;
}

} // namespace

TEST(ToolsCaptureDate, readsTheOriginalTimeToTheHundredthIgnoringAnyZone)
{
    struct Row
    {
        const char *value;
        std::optional<QDateTime> date;
        std::optional<Tools::CaptureTime> time;
    };
    const Row rows[] = {
        {"2024-05-01T12:34:56.78", local(12, 34, 56, 780), Tools::CaptureTime{"2024:05:01 12:34:56", "78"}},
        {"2024-05-01T12:34:56.789+02:00", local(12, 34, 56, 780), Tools::CaptureTime{"2024:05:01 12:34:56", "789"}},
        {"2024-05-01T12:34:56.789123", local(12, 34, 56, 780), Tools::CaptureTime{"2024:05:01 12:34:56", "789123"}},
        {"2024-05-01T12:34:56+02:00", local(12, 34, 56), Tools::CaptureTime{"2024:05:01 12:34:56", "00"}},
        {"2024-05-01T12:34:56", local(12, 34, 56), Tools::CaptureTime{"2024:05:01 12:34:56", "00"}},
        {"2024-05-01T12:34:56.", local(12, 34, 56), Tools::CaptureTime{"2024:05:01 12:34:56", "00"}},
        {"2024-05-01T12:34", std::nullopt, std::nullopt},
        {"2024-13-01T12:34:56", std::nullopt, Tools::CaptureTime{"2024:13:01 12:34:56", "00"}},
        {"yesterday", std::nullopt, std::nullopt},
    };
    QTemporaryDir dir;
    const Photo photo(dir.filePath(QStringLiteral("IMG_0001.CR2")));
    for (const Row &row : rows) {
        const QString xmp = sidecarWith(QString::fromLatin1(row.value));
        EXPECT_EQ(Tools::captureDate(xmp), row.date) << row.value;
        put(photo.sidecar(), xmp.toUtf8());
        const std::optional<Tools::CaptureTime> time = Tools::sidecarCaptureTime(photo);
        ASSERT_EQ(time.has_value(), row.time.has_value()) << row.value;
        if (time) {
            EXPECT_EQ(time->date, row.time->date) << row.value;
            EXPECT_EQ(time->fraction, row.time->fraction) << row.value;
        }
    }
    EXPECT_EQ(Tools::captureDate(QStringLiteral("<x:xmpmeta/>")), std::nullopt);
    put(photo.sidecar(), QByteArray("\xff\xfe<x:xmpmeta exif:DateTimeOriginal=\"2024-05-01T12:34:56\"/>"));
    EXPECT_FALSE(Tools::sidecarCaptureTime(photo).has_value()) << "a sidecar that is not UTF-8";
    QFile::remove(photo.sidecar());
    EXPECT_FALSE(Tools::sidecarCaptureTime(photo).has_value());
}

// The capture date goes where each kind of photo keeps its metadata, read back by an
// independent tool; the first version is kept, and an identical second write changes
// nothing.
TEST(ToolsCaptureDate, setCaptureDateWritesWhereEachPhotoKeepsItsMetadata)
{
    struct Row
    {
        const char *sample;
        const char *written;  // the file ExifTool reads the date from, relative to the photo
        bool keepsAnOriginal; // a file that existed before is kept under the backup root
    };
    const Row rows[] = {
        {"CanonRaw.cr2", "sidecar", false},
        {"Nikon.nef", "sidecar", false},
        {"Photoshop.psd", "photo", true},
    };
    // 0.996 s past the second: a sidecar cuts it to .99, never rounds into the next second.
    const QDateTime date = local(12, 34, 56, 996);
    for (const Row &row : rows) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QString::fromLatin1(row.sample));
        ASSERT_TRUE(QFile::copy(sample(QString::fromLatin1(row.sample)), path));
        const Photo photo(path);
        const QString backupRoot = dir.filePath(QStringLiteral("Safety"));
        const QByteArray before = contents(path);

        Tools::setCaptureDate(photo, date, backupRoot);
        const QString written = QByteArrayView(row.written) == "sidecar" ? photo.sidecar() : path;
        EXPECT_EQ(OutsideChecks::exiftool(written, QStringLiteral("XMP-exif:DateTimeOriginal")),
                  QStringLiteral("2024:05:01 12:34:56.99"))
            << row.sample;
        EXPECT_EQ(OutsideChecks::exiftool(written, QStringLiteral("XMP-photoshop:DateCreated")),
                  QStringLiteral("2024:05:01 12:34:56.99"))
            << row.sample;
        EXPECT_EQ(QFileInfo::exists(backupRoot + path), row.keepsAnOriginal) << row.sample;
        if (row.keepsAnOriginal)
            EXPECT_EQ(contents(backupRoot + path), before) << row.sample;
        else
            EXPECT_EQ(contents(path), before) << row.sample << ": the photo itself untouched";

        const QByteArray once = contents(written);
        const QDateTime stamp = QFileInfo(written).lastModified().addSecs(-3600);
        QFile file(written);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite) && file.setFileTime(stamp, QFileDevice::FileModificationTime));
        file.close();
        Tools::setCaptureDate(photo, date, backupRoot);
        EXPECT_EQ(contents(written), once) << row.sample;
        EXPECT_EQ(QFileInfo(written).lastModified(), stamp) << row.sample << ": the same date is not written again";
        EXPECT_EQ(QDir(dir.path()).entryList(QStringList{QStringLiteral(".kv-*")}, QDir::Files | QDir::Hidden),
                  QStringList())
            << row.sample;
    }
}

// A file whose own EXIF would have to change is refused and left as it was, until that
// EXIF can be rewritten without re-encoding the picture.
TEST(ToolsCaptureDate, photosWithTheirOwnExifAreRefusedUntouched)
{
    for (const char *name : {"Canon.jpg", "ExifTool.tif", "QuickTime.heic"}) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QString::fromLatin1(name));
        ASSERT_TRUE(QFile::copy(sample(QString::fromLatin1(name)), path));
        const QByteArray before = contents(path);
        try {
            Tools::setCaptureDate(Photo(path), local(12, 0, 0), dir.filePath(QStringLiteral("Safety")));
            ADD_FAILURE() << name << " was not refused";
        } catch (const XMP::WriteError &error) {
            EXPECT_EQ(error.reason(), XMP::WriteError::Reason::CannotEdit) << name;
        }
        EXPECT_EQ(contents(path), before) << name;
        EXPECT_FALSE(QFileInfo::exists(Photo(path).sidecar())) << name;
    }
}
