#include "KorveloCore/Imaging/ImageSource.h"
#include "KorveloCore/Metadata/CameraRating.h"
#include "KorveloCore/Metadata/Embedded/OrientationFiles.h"
#include "KorveloCore/Metadata/PhotoInfo.h"
#include "KorveloCore/Photos/Exposure.h"
#include "KorveloCore/Previews/Preview.h"

#include "tests/support/ImageFiles.h"
#include "tests/support/TestFiles.h"

#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// The QuickTime sample's udta box holds a "\xA9fmt" item at this offset; a size
// of 1 there sends the metadata library's QuickTime parser off the end of its
// buffer.
constexpr qsizetype formatItem = 2068;

QByteArray movie()
{
    return TestFiles::contents(ImageFiles::sample(QStringLiteral("QuickTime.mov")));
}

QByteArray damaged(QByteArray clip)
{
    qToBigEndian<quint32>(1, clip.data() + formatItem);
    return clip;
}

// The clip behind an MP4 file-type box, as phones and action cameras write
// them: 24 bytes, the size its first four give, with two compatible brands.
QByteArray mp4(const QByteArray &clip)
{
    static constexpr char fileTypeBox[] = "\0\0\0\030ftypisom\0\0\x02\0isommp41";
    static_assert(sizeof fileTypeBox - 1 == 24);
    return QByteArray(fileTypeBox, sizeof fileTypeBox - 1) + clip;
}

// A video with a photo's extension is no photo to any reader: nothing is read
// from it and nothing parses it (the damaged clips crash the metadata library's
// video parser).
TEST(RenamedVideo, IsNoPhotoToAnyReader)
{
    const struct
    {
        const char *name;
        QByteArray bytes;
    } clips[] = {
        {"quicktime", movie()},
        {"damaged quicktime", damaged(movie())},
        {"mp4", mp4(movie())},
    };
    QTemporaryDir dir;
    int n = 0;
    for (const auto &clip : clips) {
        for (const char *extension : {"jpg", "JPG", "cr3", "heic", "png", "nef"}) {
            const QString path = dir.filePath(QStringLiteral("clip%1.%2").arg(++n).arg(QLatin1String(extension)));
            TestFiles::put(path, clip.bytes);
            const std::string row = std::string(clip.name) + " as ." + extension;

            ImageSource source(path);
            EXPECT_FALSE(source.properties().has_value()) << row;
            EXPECT_FALSE(source.embeddedXMP().has_value()) << row;
            EXPECT_TRUE(source.thumbnail(256, ImageSource::From::EmbeddedPreview).isNull()) << row;
            EXPECT_TRUE(source.thumbnail(256, ImageSource::From::Image).isNull()) << row;

            const PhotoInfo info = PhotoInfo::read(path);
            EXPECT_EQ(info.width, 0) << row;
            EXPECT_TRUE(info.make.isEmpty()) << row;
            EXPECT_FALSE(Exposure::read(path).has_value()) << row;
            EXPECT_EQ(OrientationFiles::ofFile(path), 1) << row;
            EXPECT_EQ(CameraRating::read(path, false), 0) << row;
            EXPECT_TRUE(Preview::load(path, 256).isNull()) << row;
            EXPECT_TRUE(Preview::load(path, 256, 6, true).isNull()) << row;
        }
    }
}

} // namespace
