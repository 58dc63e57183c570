#include "KorveloCore/FileFormats/IptcIim.h"
#include "KorveloCore/FileFormats/PhotoshopResources.h"

#include <gtest/gtest.h>

namespace {

using IptcIim::DataSet;
using IptcIim::Encoding;

QByteArray bytes(const char *text, qsizetype size)
{
    return QByteArray(text, size);
}

} // namespace

TEST(IptcIim, ParsesWhatWritersStore)
{
    struct Case
    {
        const char *name;
        QByteArray block;
        std::optional<QList<DataSet>> expected;
    };
    const QByteArray longValue(40000, 'x');
    const Case cases[] = {
        {"two datasets", bytes("\x1C\x02\x00\x00\x02\x00\x04\x1C\x02\x78\x00\x02Hi", 14),
         QList<DataSet>{{2, 0, bytes("\x00\x04", 2)}, {2, 120, "Hi"}}},
        {"zero padding", bytes("\x1C\x02\x19\x00\x01" "a\0\0\0", 9), QList<DataSet>{{2, 25, "a"}}},
        {"extended length", bytes("\x1C\x02\x78\x80\x04\x00\x00\x9C\x40", 9) + longValue, QList<DataSet>{{2, 120, longValue}}},
        {"length past the end", bytes("\x1C\x02\x78\x00\x09" "abc", 8), std::nullopt},
        {"stray bytes after", bytes("\x1C\x02\x19\x00\x01" "a!", 7), std::nullopt},
        {"empty", QByteArray(), QList<DataSet>{}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IptcIim::parse(c.block), c.expected);
        if (c.expected) {
            EXPECT_EQ(IptcIim::parse(IptcIim::serialized(*c.expected)), c.expected);
        }
    }
}

TEST(IptcIim, TellsTheEncodingOfTexts)
{
    struct Case
    {
        const char *name;
        QList<DataSet> sets;
        Encoding encoding;
        QString caption;
    };
    const Case cases[] = {
        {"declared UTF-8", {{1, 90, "\x1B%G"}, {2, 120, "Bride\xE2\x80\x99s"}}, Encoding::Utf8, QStringLiteral("Bride’s")},
        {"undeclared, valid UTF-8", {{2, 120, "Caf\xC3\xA9"}}, Encoding::Utf8, QStringLiteral("Café")},
        {"undeclared Windows-1252", {{2, 120, "\x93" "first\x94 \x96 \x80"}}, Encoding::Windows1252, QStringLiteral("“first” – €")},
        {"declared Latin-1", {{1, 90, "\x1B.A"}, {2, 120, "Caf\xE9"}}, Encoding::Windows1252, QStringLiteral("Café")},
        {"a binary record version does not count", {{2, 0, bytes("\x00\xFF", 2)}, {2, 120, "Caf\xC3\xA9"}}, Encoding::Utf8,
         QStringLiteral("Café")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IptcIim::encoding(c.sets), c.encoding);
        EXPECT_EQ(IptcIim::decoded(c.sets.last().value, c.encoding), c.caption);
    }
}

TEST(PhotoshopResourceBlocks, ReadAndWriteTheBlocksOfAStream)
{
    const QList<PhotoshopResources::Resource> blocks{{0x0404, QByteArray(2, '\0'), "odd"}, {0x0425, bytes("\x02" "ab\0", 4), "even"}};
    const QByteArray stream = PhotoshopResources::serialized(blocks);
    EXPECT_EQ(stream.size(), 12 + 4 + 14 + 4);

    const auto read = PhotoshopResources::resources(stream);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), 2);
    EXPECT_EQ((*read)[0].data, "odd");
    EXPECT_EQ((*read)[1].name, bytes("\x02" "ab\0", 4));
    EXPECT_EQ((*read)[1].data, "even");
    EXPECT_FALSE(PhotoshopResources::resources(stream.first(stream.size() - 2)));
    EXPECT_TRUE(PhotoshopResources::resources(stream + QByteArray(3, '\0')));
}
