#include "KorveloCore/FileFormats/JpegSegments.h"
#include "KorveloCore/FileFormats/Jumbf.h"
#include "tests/support/BigEndian.h"

#include <gtest/gtest.h>

namespace {

using BigEndian::be32;

QByteArray box(const char *type, const QByteArray &payload)
{
    return be32(quint32(payload.size() + 8)) + type + payload;
}

QByteArray superbox(const QByteArray &label, const QByteArray &contents)
{
    return box("jumb", box("jumd", Jumbf::c2paUuid("c2pa") + '\x03' + label + '\0') + contents);
}

QByteArray nested(int depth)
{
    QByteArray inner = box("cbor", "x");
    for (int i = 0; i < depth; ++i)
        inner = superbox("level", inner);
    return inner;
}

QByteArray piece(quint16 instance, quint32 sequence, const QByteArray &bytes)
{
    return JpegSegments::segment(JpegSegments::APP11, QByteArray("JP") + char(instance >> 8) + char(instance) + be32(sequence) + bytes);
}

} // namespace

TEST(Jumbf, ReadsBoxesOrRefusesDamage)
{
    const QByteArray store = superbox("c2pa", superbox("urn:a", box("cbor", "claim")));
    const struct
    {
        const char *name;
        QByteArray bytes;
        bool readable;
    } cases[] = {
        {"a store", store, true},
        {"64-bit length", be32(1) + "cbor" + QByteArray(4, '\0') + be32(20) + "four", true},
        {"length 0 runs to the end", be32(0) + "cbor" + "rest", true},
        {"a length past the end", be32(99) + "cbor", false},
        {"a length below the header", be32(4) + "cbor", false},
        {"a superbox without description", box("jumb", box("cbor", "x")), false},
        {"a label without its end", box("jumb", box("jumd", Jumbf::c2paUuid("c2pa") + '\x03' + "c2pa")), false},
        {"nested as deep as allowed", nested(8), true},
        {"nested deeper", nested(9), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Jumbf::boxes(c.bytes).has_value(), c.readable);
    }
    const auto found = Jumbf::superbox(store, QStringLiteral("c2pa"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->uuid, Jumbf::c2paUuid("c2pa"));
    ASSERT_TRUE(found->child(QStringLiteral("urn:a")));
    EXPECT_EQ(found->child(QStringLiteral("urn:a"))->content("cbor")->payload, QByteArray("claim"));
    EXPECT_FALSE(Jumbf::superbox(store + box("free", ""), QStringLiteral("c2pa")));
    EXPECT_FALSE(Jumbf::superbox(store, QStringLiteral("c2pb")));
}

TEST(Jumbf, JoinsTheStoreFromJpegSegments)
{
    const QByteArray store = superbox("c2pa", superbox("urn:a", box("cbor", QByteArray(100, 'c'))));
    const QByteArray header = store.left(8);
    const QByteArray jpeg = QByteArray("\xFF\xD8", 2) + piece(7, 2, header + store.mid(60)) + piece(3, 1, superbox("other", ""))
        + piece(7, 1, store.left(60)) + QByteArray("\xFF\xDA\x00\x02", 4);
    EXPECT_EQ(Jumbf::fromJpeg(jpeg), store);
    EXPECT_EQ(Jumbf::fromJpeg(QByteArray("\xFF\xD8", 2) + piece(3, 1, superbox("other", ""))), QByteArray());
}
