#include "KorveloCore/FileFormats/AfcpTrailer.h"

#include "tests/support/ImageFiles.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {

// A JPEG-like head and a little-endian trailer of one entry, made by hand.
QByteArray littleEndianFile(const QByteArray &head)
{
    const auto le32 = [](quint32 v) { return QByteArray(reinterpret_cast<const char *>(&v), 4); };
    const qint64 start = head.size();
    QByteArray trailer = QByteArrayLiteral("AXS*\x01\x00\x01\x00") + QByteArray(4, '\0');
    trailer += QByteArrayLiteral("TEXT") + le32(5) + le32(quint32(start + 24));
    trailer += QByteArrayLiteral("hello");
    return head + trailer + QByteArrayLiteral("AXS*") + le32(quint32(start)) + QByteArray(4, '\0');
}

} // namespace

TEST(AfcpTrailer, FindsTheTrailerOfACameraSample)
{
    const QByteArray file = TestFiles::contents(ImageFiles::sample(QStringLiteral("AFCP.jpg")));
    const auto trailer = AfcpTrailer::find(file);
    ASSERT_TRUE(trailer);
    EXPECT_FALSE(trailer->littleEndian);
    ASSERT_EQ(trailer->entries.size(), 2);
    EXPECT_EQ(trailer->entries[0].tag, QByteArrayView("IPTC"));
    EXPECT_TRUE(file.sliced(trailer->entries[0].offset, trailer->entries[0].size).startsWith("\x1C\x02"));
    EXPECT_EQ(AfcpTrailer::before(file).size(), trailer->start);
}

TEST(AfcpTrailer, OffsetsFollowAChangeOfLengthInFrontOfIt)
{
    const QByteArray camera = TestFiles::contents(ImageFiles::sample(QStringLiteral("AFCP.jpg")));
    for (const QByteArray &file : {camera, littleEndianFile(QByteArray(40, 'x'))}) {
        for (const qint64 change : {-3, 7}) {
            SCOPED_TRACE(change);
            ByteEdits edits = change < 0 ? ByteEdits(4, -change, {}) : ByteEdits(4, 0, QByteArray(change, 'n'));
            ASSERT_TRUE(AfcpTrailer::follow(file, edits));
            const QByteArray edited = edits.applied(file);
            ASSERT_TRUE(AfcpTrailer::find(edited));
            EXPECT_EQ(AfcpTrailer::find(edited)->start, AfcpTrailer::find(file)->start + change);
            EXPECT_TRUE(AfcpTrailer::sameEntries(file, edited));
        }
    }
}

TEST(AfcpTrailer, LeavesAloneWhatItCannotKeep)
{
    const QByteArray file = littleEndianFile(QByteArray(40, 'x'));
    const qint64 start = AfcpTrailer::find(file)->start;
    const struct
    {
        const char *what;
        QByteArray file;
        qint64 at;
    } cases[] = {
        {"no trailer", QByteArray(60, 'x'), 4},
        {"an edit inside the trailer", file, start + 30},
        {"a closing offset past the file", file.first(file.size() - 8) + QByteArray("\xFF\x00\x00\x00", 4) + QByteArray(4, '\0'), 4},
        {"entry data outside the trailer", QByteArray(file).replace(int(start) + 20, 4, QByteArray("\x02\x00\x00\x00", 4)), 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ByteEdits edits(c.at, 0, QByteArray(3, 'n'));
        EXPECT_FALSE(AfcpTrailer::follow(c.file, edits));
        EXPECT_EQ(edits.replacements().size(), 1) << "nothing added";
    }
}

TEST(AfcpTrailer, AnEntryTakesNewDataWhereTheTrailerMoves)
{
    const QByteArray file = littleEndianFile(QByteArray(40, 'x'));
    const qint64 start = AfcpTrailer::find(file)->start;
    EXPECT_EQ(AfcpTrailer::entry(file.sliced(start), "TEXT", start), QByteArrayView("hello")) << "read from the end alone";
    EXPECT_EQ(AfcpTrailer::start(file.last(AfcpTrailer::closingSize)), start);

    ByteEdits edits(4, 0, QByteArray(7, 'n'));
    ASSERT_TRUE(AfcpTrailer::withEntry(file, "TEXT", "goodbye", edits));
    const QByteArray edited = edits.applied(file);

    ASSERT_TRUE(AfcpTrailer::find(edited));
    EXPECT_EQ(AfcpTrailer::find(edited)->start, start + 7);
    EXPECT_EQ(AfcpTrailer::entry(edited, "TEXT"), QByteArrayView("goodbye"));
    EXPECT_TRUE(AfcpTrailer::sameEntries(file, edited, AfcpTrailer::Change{"TEXT", "goodbye"}));
    EXPECT_FALSE(AfcpTrailer::sameEntries(file, edited));

    for (const auto &[what, tag, at] : {std::tuple{"no such entry", "IPTC", qint64(4)}, std::tuple{"an edit inside the trailer", "TEXT", start + 30}}) {
        SCOPED_TRACE(what);
        ByteEdits refused(at, 0, QByteArray(3, 'n'));
        EXPECT_FALSE(AfcpTrailer::withEntry(file, tag, "goodbye", refused));
        EXPECT_EQ(refused.replacements().size(), 1) << "nothing added";
    }
}
