#include "KorveloCore/FileFormats/JpegPreviews.h"

#include "KorveloCore/FileFormats/JpegSegments.h"

#include "tests/support/Fixtures.h"
#include "tests/support/MultiPictureFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Where the main picture's first scan begins (the Exif thumbnail has a scan of its own).
qsizetype scanOf(const QByteArray &jpeg)
{
    return qsizetype(JpegSegments::walk(jpeg).end);
}

} // namespace

// What a camera's JPEG says before its first scan, read from the head alone: the Exif
// thumbnail lies inside it, the large thumbnail after the main image.
TEST(JpegPreviews, ReadsSizeOrientationAndWhereThePreviewsLie)
{
    QTemporaryDir dir;
    Fixtures::JpegFields fields;
    fields.size = QSize(1200, 800);
    fields.orientation = 6;
    fields.previewSize = QSize(160, 107);
    const QByteArray exifOnly = readAll(Fixtures::writeJpeg(dir.path(), "a.jpg", fields));
    const QByteArray large = Fixtures::encodeJpeg(QSize(640, 427), Qt::blue);
    const QByteArray file = MultiPictureFile::withExtraImage(exifOnly, large);

    const qsizetype scan = scanOf(file);
    const auto head = JpegPreviews::read(file.first(scan + 2));
    ASSERT_TRUE(head);
    EXPECT_EQ(head->pixels, QSize(1200, 800));
    EXPECT_EQ(head->orientation, 6);
    ASSERT_EQ(head->previews.size(), 2);
    const JpegPreviews::Place exifThumbnail = head->previews[0];
    EXPECT_EQ(file.mid(exifThumbnail.offset, 2), QByteArray("\xFF\xD8"));
    EXPECT_EQ(file.mid(exifThumbnail.offset + exifThumbnail.size - 2, 2), QByteArray("\xFF\xD9"));
    EXPECT_EQ(head->previews[1], (JpegPreviews::Place{file.size() - large.size(), large.size()}));
}

TEST(JpegPreviews, HeadsThatStopShortOfTheScanReadAsNothing)
{
    QTemporaryDir dir;
    const QByteArray file = readAll(Fixtures::writeJpeg(dir.path(), "a.jpg"));
    const qsizetype scan = scanOf(file);
    const struct
    {
        const char *name;
        QByteArray head;
        bool read;
    } rows[] = {
        {"through the scan marker", file.first(scan + 2), true},
        {"the whole file", file, true},
        {"cut inside the Exif segment", file.first(40), false},
        {"cut before the scan marker", file.first(scan), false},
        {"no JPEG", QByteArray(64, 'x'), false},
        {"empty", {}, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(JpegPreviews::read(row.head).has_value(), row.read);
    }
}
