#include "KorveloCore/FileFormats/JpegSegments.h"
#include "KorveloCore/FileFormats/MetadataBytes.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/PageCache.h"
#include "tests/support/TestFiles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

// Loading a sheet reads every JPEG's metadata this way: its head and its trailer, and not
// the megabytes of picture the kernel would read ahead after them.
TEST(MetadataBytes, AJpegsHeadIsReadWithoutThePictureAfterIt)
{
    QTemporaryDir dir;
    const QString photo = dir.filePath("GPS.jpg");
    const QByteArray jpeg = TestFiles::contents(ImageFiles::sample("GPS.jpg"));
    ASSERT_TRUE(PageCache::putUncached(photo, jpeg + QByteArray(8 * 1024 * 1024, '\0')));
    if (PageCache::pagesFrom(photo, 0).value_or(1) != 0)
        GTEST_SKIP() << "this file system keeps written files in memory";

    const auto read = MetadataBytes::readWithEnd(photo);

    ASSERT_TRUE(read);
    EXPECT_EQ(JpegSegments::walk(read->bytes).stop, JpegSegments::Stop::Scan);
    EXPECT_TRUE(read->end.isEmpty()) << "no trailer";
    EXPECT_LE(PageCache::pagesFrom(photo, 1024 * 1024), 1) << "only the last page, where a trailer would close";
}
