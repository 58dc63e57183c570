#include "KorveloCore/FileFormats/MultiPicture.h"

#include "KorveloCore/Previews/Preview.h"

#include "tests/support/Fixtures.h"
#include "tests/support/MultiPictureFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray withMultiPicture(const QByteArray &jpeg, const QByteArray &extra, quint32 type = 0x010001,
                            qint64 offsetShift = 0)
{
    return MultiPictureFile::withExtraImage(jpeg, extra, type, offsetShift);
}

} // namespace

TEST(MultiPicture, FindsTheLargeThumbnail)
{
    const QByteArray thumbnail = Fixtures::encodeJpeg(QSize(640, 427), Qt::blue);
    const QByteArray file = withMultiPicture(Fixtures::encodeJpeg(QSize(1200, 800), Qt::red), thumbnail);
    const QList<MultiPicture::Image> found = MultiPicture::largeThumbnails(file);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].pixels, QSize(640, 427));
    EXPECT_EQ(found[0].size, thumbnail.size());
    EXPECT_EQ(file.mid(found[0].offset, found[0].size), thumbnail);
    EXPECT_EQ(MultiPicture::frameSize(file), QSize(1200, 800));
}

TEST(MultiPicture, OtherOrDamagedEntriesAreSkipped)
{
    const QByteArray main = Fixtures::encodeJpeg(QSize(120, 80), Qt::red);
    const QByteArray thumbnail = Fixtures::encodeJpeg(QSize(64, 48), Qt::blue);
    const struct
    {
        const char *name;
        QByteArray bytes;
    } rows[] = {
        {"disparity image", withMultiPicture(main, thumbnail, 0x020002)},
        {"past the end", withMultiPicture(main, thumbnail, 0x010001, 64)},
        {"not a JPEG there", withMultiPicture(main, QByteArray(200, '\x11'))},
        {"cut short", withMultiPicture(main, thumbnail).chopped(10)},
        {"no MPF", main},
        {"empty", {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(MultiPicture::largeThumbnails(row.bytes).isEmpty());
    }
    EXPECT_FALSE(MultiPicture::frameSize(QByteArray("\xFF\xD8\xFF\xC0\x00\x11", 6)));
    EXPECT_FALSE(MultiPicture::frameSize(QByteArray(40, '\xFF')));
}

TEST(MultiPicture, ServesContactSheetThumbnails)
{
    QTemporaryDir dir;
    Fixtures::JpegFields fields;
    fields.size = QSize(1200, 800);
    fields.colour = Qt::red;
    fields.previewSize = QSize(160, 107);
    fields.previewColour = Qt::green;
    const QString plain = Fixtures::writeJpeg(dir.path(), "IMG_0001.JPG", fields);
    QFile file(plain);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = withMultiPicture(file.readAll(), Fixtures::encodeJpeg(QSize(640, 427), Qt::blue));
    file.close();
    QFile out(dir.filePath("IMG_0002.JPG"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();

    const QImage picture = Preview::load(out.fileName(), 400);
    ASSERT_EQ(picture.size(), QSize(400, 267));
    EXPECT_GT(picture.pixelColor(200, 130).blue(), 200);
    // Larger than the thumbnail: the main image.
    EXPECT_GT(Preview::load(out.fileName(), 1000).pixelColor(500, 300).red(), 200);
}
