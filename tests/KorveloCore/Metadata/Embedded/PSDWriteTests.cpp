/*
 * Exercises how PSD::setXMP stores an XMP packet in a Photoshop document and how PSD::padded
 * stretches a packet to a given length. The setXMP tests put a document in a temporary folder,
 * call it there and compare the resulting bytes with the ones expected. A packet that fits its old
 * room goes in place; a larger one, a first one or an edited resource section leads to a rebuild
 * with 2,048 spare bytes. A refused write has to leave the file byte for byte as it was.
 */
#include "KorveloCore/Metadata/OwnWrites.h"
#include "KorveloCore/FileFormats/PSD.h"
#include "KorveloCore/Metadata/XMP.h"
#include "tests/support/TestFiles.h"

#include "tests/support/ImageFiles.h"
#include "tests/support/OutsideChecks.h"
#include "tests/support/PsdDocuments.h"
#include "tests/support/WriteErrors.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A well-formed packet of exactly `size` bytes, its trailer on a line of its own.
QByteArray packetOfSize(qint64 size, char fill = 'x')
{
    const QByteArray head = "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">"
                            "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\" "
                            "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" dc:format=\"";
    const QByteArray tail = "\"/></rdf:RDF></x:xmpmeta>\n<?xpacket end=\"w\"?>";
    // The fill takes up whatever head and tail leave, so `size` must be at least their combined
    // length; below that the fill is empty and the packet comes out longer than asked.
    return head + QByteArray(size - head.size() - tail.size(), fill) + tail;
}

PsdDocuments::Document document(const QByteArray &resources)
{
    using namespace PsdDocuments;
    Document d;
    d.width = 64;
    d.height = 32;
    d.resources = resources;
    // rawPlanes is handed the document itself, so the width and height are set before this call.
    d.imageData = rawPlanes(d, {10, 20, 30});
    return d;
}

class PsdWrite : public testing::Test
{
protected:
    // With the default name, repeated calls in one test reuse the same path, which is how the
    // looped tests start each pass from a fresh document.
    QString write(const QByteArray &bytes, const QString &name = QStringLiteral("a.psd"))
    {
        const QString path = m_dir.filePath(name);
        TestFiles::put(path, bytes);
        return path;
    }
    QStringList leftovers() const
    {
        // Names that begin with a dot count as hidden, so without QDir::Hidden a forgotten
        // temporary would go unseen and the emptiness checks would prove nothing.
        return QDir(m_dir.path()).entryList(QDir::Hidden | QDir::Files).filter(QStringLiteral(".kv-"));
    }
    QTemporaryDir m_dir;
};

} // namespace

TEST(PsdPadding, FillsUpToTheWantedLength)
{
    const QByteArray packet = packetOfSize(9000);
    const auto padded = PSD::padded(packet, 10000);
    ASSERT_TRUE(padded);
    ASSERT_EQ(padded->size(), 10000);
    const qsizetype trailer = padded->lastIndexOf("<?xpacket end");
    const qsizetype body = packet.lastIndexOf("<?xpacket end") - 1; // the old line feed before the trailer goes
    EXPECT_EQ(padded->left(body), packet.left(body));
    EXPECT_EQ(padded->at(body), '\n');
    // The 9,000 bytes already include one line feed before the trailer, and that one is replaced,
    // not added to. The growth from 9,000 to 10,000 is therefore exactly 1,000 bytes of padding,
    // with every hundredth a line feed. Byte 1,000 is one too, which keeps the trailer on its own
    // line.
    const QByteArray padding = padded->mid(body + 1, trailer - body - 1);
    ASSERT_EQ(padding.size(), 1000);
    for (qsizetype i = 0; i < padding.size(); ++i)
        ASSERT_EQ(padding[i], (i + 1) % 100 == 0 ? '\n' : ' ') << "padding byte " << i + 1;
    EXPECT_EQ(padded->mid(trailer), packet.mid(packet.lastIndexOf("<?xpacket end")));

    EXPECT_EQ(PSD::padded(packet, 9000), packet) << "already that long";
    EXPECT_FALSE(PSD::padded(packet, 8999)) << "too long";
    EXPECT_FALSE(PSD::padded("<x:xmpmeta/>", 100)) << "no trailer";
}

TEST_F(PsdWrite, AFittingPacketIsWrittenInPlace)
{
    using namespace PsdDocuments;
    // Resources on both sides of the packet show whether a write spills over into its neighbours.
    const QByteArray old = psd(document(resource(0x0404, "abc") + resource(0x0424, packetOfSize(10000)) + resource(0x03ED, "xyzw")));
    const QString path = write(old);
    const QByteArray packet = packetOfSize(9000, 'y');

    PSD::setXMP(path, QString::fromUtf8(packet));

    const QByteArray now = TestFiles::contents(path);
    ASSERT_EQ(now.size(), old.size());
    const auto xmp = PSD::xmp(path);
    ASSERT_TRUE(xmp);
    // The 9,000-byte packet is padded to the 10,000 bytes of the old one, so no length elsewhere
    // in the file has to change.
    EXPECT_EQ(xmp->toUtf8(), *PSD::padded(packet, 10000));
    // Everything before the packet's first byte, its resource header included, and everything from
    // 10,000 bytes further on must be identical to the old file.
    const qsizetype start = old.indexOf(packetOfSize(10000));
    EXPECT_EQ(now.left(start), old.left(start));
    EXPECT_EQ(now.mid(start + 10000), old.mid(start + 10000));
    EXPECT_FALSE(OwnWrites::recent(path, 10)) << "an in-place write is not noted";
}

TEST_F(PsdWrite, ALargerPacketRebuildsTheDocument)
{
    using namespace PsdDocuments;
    const QByteArray before = resource(0x0404, "abc");
    const QByteArray after = resource(0x03ED, "xyzw");
    const Document d = document(before + resource(0x0424, packetOfSize(10000)) + after);
    const QString path = write(psd(d));
    const QByteArray packet = packetOfSize(11000, 'z');

    PSD::setXMP(path, QString::fromUtf8(packet));

    const auto xmp = PSD::xmp(path);
    ASSERT_TRUE(xmp);
    // 11,000 bytes do not fit in 10,000, so the new block is sized 11,000 + 2,048 = 13,048.
    EXPECT_EQ(xmp->toUtf8().size(), 13048) << "2,048 bytes of room for later edits";
    EXPECT_EQ(xmp->toUtf8(), *PSD::padded(packet, 13048));
    Document expected = d;
    expected.resources = before + resource(0x0424, xmp->toUtf8()) + after;
    // Comparing with a freshly built document also covers the lengths stored around the packet and
    // the order of the resources.
    EXPECT_EQ(TestFiles::contents(path), psd(expected)) << "everything else as it was";
    EXPECT_TRUE(OwnWrites::recent(path, 10));
    EXPECT_TRUE(leftovers().isEmpty());

    // The room is there: a packet a little larger now goes in place.
    const qint64 size = TestFiles::contents(path).size();
    // 12,000 is more than the packet just written but less than the 13,048 bytes of its block, so
    // the file size must not move.
    PSD::setXMP(path, QString::fromUtf8(packetOfSize(12000)));
    EXPECT_EQ(TestFiles::contents(path).size(), size);
}

TEST_F(PsdWrite, ADocumentWithoutXmpGetsABlockAtTheEndOfItsResources)
{
    using namespace PsdDocuments;
    const Document d = document(resource(0x0404, "abc"));
    const QString path = write(psd(d));
    const QString bare = QStringLiteral("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>");

    PSD::setXMP(path, bare);

    const auto xmp = PSD::xmp(path);
    ASSERT_TRUE(xmp);
    // The bare text has no packet header or trailer. Both are added first, since PSD::padded
    // refuses text without a trailer.
    const QByteArray wrapped = "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n" + bare.toUtf8()
        + "\n<?xpacket end=\"w\"?>";
    EXPECT_EQ(xmp->toUtf8(), *PSD::padded(wrapped, wrapped.size() + 2048));
    Document expected = d;
    expected.resources += resource(0x0424, xmp->toUtf8());
    EXPECT_EQ(TestFiles::contents(path), psd(expected));
}

// The third argument replaces the whole resource section and may still contain the old packet. The
// new packet takes that one's position, or goes to the end when there is none.
TEST_F(PsdWrite, AnEditedSectionIsWrittenWithThePacketInIt)
{
    using namespace PsdDocuments;
    const QByteArray iptc = resource(0x0404, "abc");
    const QByteArray edited = resource(0x0404, "abcdef");
    const QByteArray resolution = resource(0x03ED, "xyzw");
    for (const bool hadPacket : {true, false}) {
        SCOPED_TRACE(hadPacket ? "with a packet" : "without one");
        const QByteArray packet = hadPacket ? resource(0x0424, packetOfSize(3000)) : QByteArray();
        const Document d = document(iptc + packet + resolution);
        const QString path = write(psd(d));
        const QByteArray text = packetOfSize(2000, 'n');

        // A packet that would fit its old room: the section's edit needs a rebuild all the same.
        PSD::setXMP(path, QString::fromUtf8(text), edited + packet + resolution);

        const auto xmp = PSD::xmp(path);
        ASSERT_TRUE(xmp);
        // 2,000 + 2,048 = 4,048 bytes, not the old 3,000, shows that the packet was laid out
        // afresh and not fitted into its former room.
        EXPECT_EQ(xmp->toUtf8(), *PSD::padded(text, text.size() + 2048));
        const QByteArray newPacket = resource(0x0424, xmp->toUtf8());
        Document expected = d;
        expected.resources = hadPacket ? edited + newPacket + resolution : edited + resolution + newPacket;
        EXPECT_EQ(TestFiles::contents(path), psd(expected));
        EXPECT_TRUE(leftovers().isEmpty());
    }
}

TEST_F(PsdWrite, RefusalsLeaveTheDocumentAlone)
{
    using namespace PsdDocuments;
    // Each damaged case below splices in as many bytes as it cuts out, so only the named field
    // differs from this document.
    const QByteArray good = psd(document(resource(0x0424, packetOfSize(2000))));
    const struct
    {
        const char *name;
        QByteArray document;
        QString text;
    } cases[] = {
        {"text that is not XML", good, QStringLiteral("<x:xmpmeta>")},
        {"another signature", "8BPX" + good.mid(4), QString::fromUtf8(packetOfSize(3000))},
        {"version 3", good.left(4) + be16(3) + good.mid(6), QString::fromUtf8(packetOfSize(3000))},
        {"resources longer than the file", good.left(30) + be32(0x100000) + good.mid(34), QString::fromUtf8(packetOfSize(3000))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write(c.document);
        const auto error = writeError([&] { PSD::setXMP(path, c.text); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->reason(), XMP::WriteError::Reason::WouldBreakFile);
        // The comparison is with the case's own bytes, so a damaged document must stay damaged in
        // just the same way.
        EXPECT_EQ(TestFiles::contents(path), c.document);
        EXPECT_TRUE(leftovers().isEmpty());
    }
}

TEST_F(PsdWrite, ARealDocumentReadsBackInOtherTools)
{
    const QString path = ImageFiles::copySample(QStringLiteral("Photoshop.psd"), m_dir.path());
    const QByteArray old = TestFiles::contents(path);
    // Taken before the write as a baseline: the sample may already draw warnings, and only ones
    // that are new afterwards count as a failure.
    const QStringList warnings = OutsideChecks::warnings(path);
    const QString text = XMP::set({QStringLiteral("photoshop"), QStringLiteral("Headline"), QStringLiteral("http://ns.adobe.com/photoshop/1.0/")},
                                  QString(8000, QLatin1Char('h')), *PSD::xmp(path));

    PSD::setXMP(path, text); // too large for its place: rebuilt

    EXPECT_EQ(OutsideChecks::exiftool(path, QStringLiteral("XMP-photoshop:Headline")), QString(8000, QLatin1Char('h')));
    // The caption sits in a different resource from the XMP packet, so reading it back shows that
    // the rebuild carried it over.
    EXPECT_EQ(OutsideChecks::exiftool(path, QStringLiteral("IPTC:Caption-Abstract")), QStringLiteral("This is a teeny weeny white square"));
    for (const QString &warning : OutsideChecks::warnings(path))
        EXPECT_TRUE(warnings.contains(warning)) << qPrintable(warning);
    EXPECT_TRUE(OutsideChecks::exiv2Reads(path));
    const QByteArray now = TestFiles::contents(path);
    const qint64 tail = 4000; // layers and the merged picture come last, copied as they were
    EXPECT_EQ(now.right(tail), old.right(tail));
    // The copy has been rewritten by now, so the picture is compared with the one in the original
    // sample.
    EXPECT_EQ(PSD::mergedPicture(path, 0), PSD::mergedPicture(ImageFiles::sample(QStringLiteral("Photoshop.psd")), 0));
}
