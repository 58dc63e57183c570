#include "KorveloCore/FileFormats/JpegSegments.h"

#include <gtest/gtest.h>

namespace {

using JpegSegments::Stop;

QByteArray jpegBytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out += char(v);
    return out;
}

} // namespace

TEST(JpegSegments, WalksToTheFirstScan)
{
    struct Case
    {
        const char *name;
        QByteArray jpeg;
        Stop stop;
        QList<std::pair<int, int>> segments; // marker, size
        qint64 end;
    };
    const QByteArray app0 = jpegBytes({0xFF, 0xE0, 0x00, 0x04, 'J', 'F'});
    const QByteArray scan = jpegBytes({0xFF, 0xDA, 0x00, 0x02, 0x12, 0x34});
    const QList<Case> cases = {
        {"segments then scan", jpegBytes({0xFF, 0xD8}) + app0 + jpegBytes({0xFF, 0xE1, 0x00, 0x02}) + scan, Stop::Scan, {{0xE0, 6}, {0xE1, 4}}, 12},
        {"fill bytes before a marker", jpegBytes({0xFF, 0xD8, 0xFF, 0xFF}) + app0 + scan, Stop::Scan, {{0xE0, 6}}, 10},
        {"restart marker stands alone", jpegBytes({0xFF, 0xD8, 0xFF, 0xD0}) + scan, Stop::Scan, {{0xD0, 2}}, 4},
        {"end of image", jpegBytes({0xFF, 0xD8}) + app0 + jpegBytes({0xFF, 0xD9}), Stop::EndOfImage, {{0xE0, 6}}, 8},
        {"length below 2", jpegBytes({0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x01}) + scan, Stop::BadLength, {}, 2},
        {"length past the end", jpegBytes({0xFF, 0xD8}) + app0 + jpegBytes({0xFF, 0xE1, 0x10, 0x00, 0x00}), Stop::BadLength, {{0xE0, 6}}, 8},
        {"no marker where one belongs", jpegBytes({0xFF, 0xD8}) + app0 + jpegBytes({0x00, 0xE1}), Stop::NotAMarker, {{0xE0, 6}}, 8},
        {"cut inside a length", jpegBytes({0xFF, 0xD8}) + app0 + jpegBytes({0xFF, 0xE1, 0x00}), Stop::EndOfData, {{0xE0, 6}}, 8},
        {"not a JPEG", jpegBytes({0x89, 'P', 'N', 'G'}), Stop::NotAMarker, {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto walk = JpegSegments::walk(c.jpeg);
        EXPECT_EQ(walk.stop, c.stop);
        EXPECT_EQ(walk.end, c.end);
        QList<std::pair<int, int>> found;
        for (const auto &s : walk.segments)
            found.append({s.marker, int(s.size)});
        EXPECT_EQ(found, c.segments);
    }
}

TEST(JpegSegments, ScanDataNeedsAWholeWalk)
{
    const QByteArray scan = jpegBytes({0xFF, 0xDA, 0x00, 0x02, 0x12, 0x34, 0xFF, 0xD9});
    EXPECT_EQ(JpegSegments::scanData(jpegBytes({0xFF, 0xD8}) + scan), QByteArrayView(scan));
    EXPECT_FALSE(JpegSegments::scanData(jpegBytes({0xFF, 0xD8, 0xFF, 0xE1, 0x20, 0x00}) + scan));
}

TEST(JpegSegments, BuildsASegment)
{
    EXPECT_EQ(JpegSegments::segment(0xE1, "abc"), jpegBytes({0xFF, 0xE1, 0x00, 0x05, 'a', 'b', 'c'}));
}
