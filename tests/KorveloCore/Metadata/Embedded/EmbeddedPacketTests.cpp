/*
 * Builds small JPEG and TIFF files around hand-made XMP packets, changes them through the metadata
 * writers, and checks the result from several sides. Each case is first read as it stands and
 * judged by exiftool, then patched and given a caption and keywords, and finally read back here
 * and by exiftool and Exiv2. Files, cases and reports are matched by index, so their order must
 * stay the same throughout.
 */
#include "KorveloCore/FileFormats/JpegSegments.h"
#include "KorveloCore/Metadata/Embedded/EmbeddedXMP.h"
#include "KorveloCore/Metadata/IPTC.h"
#include "KorveloCore/Metadata/XMP.h"
#include "KorveloCore/Photos/ColorClasses.h"
#include "tests/KorveloCore/Metadata/Embedded/XmpSignature.h"
#include "tests/support/Fixtures.h"
#include "tests/support/OutsideChecks.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Packets as other programs and devices store them in photo files: each is read, given a
// rating, label, tag, caption and keywords, and read back by this program and by the
// independent tools.
namespace {

const QString caption = QStringLiteral("Description/Caption");
const QString keywords = QStringLiteral("Keywords");

// Wraps the descriptions in a complete packet. The U+FEFF in the header becomes the bytes EF BB BF
// in UTF-8, and nothing follows the closing marker, so a case can append its own trailing byte.
QByteArray embeddedPacket(const QString &descriptions)
{
    return QStringLiteral("<?xpacket begin=\"\uFEFF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
                          "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
                          " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n")
               .append(descriptions)
               .append(QStringLiteral(" </rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?>"))
               .toUtf8();
}

// Extra attributes go in through "more", which must begin with a space. The photoshop namespace is
// declared here so that they can use it.
QString rated(const QString &rating, const QString &more = {})
{
    return QStringLiteral("  <rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"\n"
                          "    xmlns:photoshop=\"http://ns.adobe.com/photoshop/1.0/\" xmp:Rating=\"%1\"%2/>\n")
        .arg(rating, more);
}

// Re-encodes a packet as little-endian UTF-16. The encoder adds no byte order mark of its own; the
// one inside the header is simply carried over.
QByteArray utf16(const QByteArray &utf8)
{
    QStringEncoder encoder(QStringConverter::Utf16LE);
    return encoder.encode(QString::fromUtf8(utf8));
}

// Writes the value with its highest byte first, so 300 in two bytes gives 01 2C. The size can be
// at most 4, and bits that do not fit are lost.
QByteArray be(quint32 value, int size)
{
    QByteArray bytes;
    for (int shift = (size - 1) * 8; shift >= 0; shift -= 8)
        bytes.append(char(value >> shift));
    return bytes;
}

// A Photoshop APP13 segment whose IPTC-IIM block holds a caption.
QByteArray legacyCaption(const QByteArray &text)
{
    // Two datasets: the record version, 2:00, with a two-byte value, and the caption, 2:120
    // (0x78), led by its length. The sizes are given explicitly because the literals contain zero
    // bytes. "Old caption" makes 7 + 3 + 2 + 11 = 23 bytes.
    QByteArray iim = QByteArray("\x1C\x02\x00\x00\x02\x00\x04", 7) + QByteArray("\x1C\x02\x78", 3) + be(text.size(), 2) + text;
    // Resource data has to fill an even number of bytes, so 23 becomes 24, and the length written
    // below includes the added zero.
    if (iim.size() % 2)
        iim.append('\0');
    const QByteArray resource = QByteArray("8BIM\x04\x04\x00\x00", 8) + be(iim.size(), 4) + iim;
    return JpegSegments::segment(JpegSegments::APP13, QByteArray("Photoshop 3.0\0", 14) + resource);
}

struct Case
{
    // Also used as the file's name, so two cases must not share one.
    const char *name;
    QByteArray packet;
    QByteArray after{}; // more segments after the packet's
    qint64 rating = 0;  // as read before the writes
    QMap<QString, QString> kept{}; // ExifTool tags that must read the same after the writes
    bool tiff = false;              // in a TIFF's XMLPacket tag instead of a JPEG segment
};

// The photo file holding the case's packet.
QString photo(const Case &c, const QString &folder)
{
    const QString name = QString::fromLatin1(c.name);
    // The extra segments apply to JPEG files only; a TIFF case that set them would have them
    // ignored.
    if (c.tiff) {
        Fixtures::TiffFields tiff;
        tiff.xmp = c.packet;
        return Fixtures::writeTiff(folder, name + QStringLiteral(".tif"), tiff);
    }
    Fixtures::JpegFields jpeg;
    jpeg.xmp = c.packet;
    const QString file = Fixtures::writeJpeg(folder, name + QStringLiteral(".jpg"), jpeg);
    QByteArray bytes = TestFiles::contents(file);
    // Puts the extra segments directly behind the first one that carries the XMP signature. The
    // loop has to stop there, since the insertion shifts the bytes and the offsets found by the
    // walk no longer hold for what follows.
    for (const auto &s : JpegSegments::walk(bytes).segments) {
        if (s.marker == JpegSegments::APP1 && JpegSegments::hasSignature(bytes, s, xmpSignature)) {
            bytes.insert(s.end(), c.after);
            break;
        }
    }
    TestFiles::put(file, bytes);
    return file;
}

} // namespace

TEST(EmbeddedPackets, WritesLandInPacketsAsOthersStoreThem)
{
    const QString headline = QStringLiteral("XMP-photoshop:Headline");
    const QString city = QStringLiteral("XMP-photoshop:City");
    // Ratings default to 0 for packets without one, and "5.0" must read as 5. With two standard
    // packets the first one's rating of 3 wins over the second's 1, yet the second's headline must
    // still be read and kept.
    const Case cases[] = {
        {"no description", embeddedPacket(QString())},
        {"no description with a legacy caption", embeddedPacket(QString()), legacyCaption("Old caption")},
        {"old xap prefix",
         embeddedPacket(QStringLiteral("  <rdf:Description rdf:about=\"\" xmlns:photoshop=\"http://ns.adobe.com/photoshop/1.0/\" "
                               "photoshop:City=\"Lyon\"/>\n"
                               "  <rdf:Description rdf:about=\"\" xmlns:xap=\"http://ns.adobe.com/xap/1.0/\" xap:Rating=\"4\" "
                               "xap:CreatorTool=\"Old Tool\"/>\n")),
         {},
         4,
         {{city, QStringLiteral("Lyon")}, {QStringLiteral("XMP-xmp:CreatorTool"), QStringLiteral("Old Tool")}}},
        {"rating as a real number", embeddedPacket(rated(QStringLiteral("5.0"))), {}, 5},
        {"NUL after the packet", embeddedPacket(rated(QStringLiteral("3"))) + '\0', {}, 3},
        {"UTF-16 with a legacy caption", utf16(embeddedPacket(rated(QStringLiteral("1")))), legacyCaption("Old caption"), 1},
        {"second standard packet",
         embeddedPacket(rated(QStringLiteral("3"), QStringLiteral(" photoshop:City=\"Lyon\""))),
         JpegSegments::segment(JpegSegments::APP1,
                               xmpSignature + embeddedPacket(rated(QStringLiteral("1"), QStringLiteral(" photoshop:Headline=\"Second packet\"")))),
         3,
         {{city, QStringLiteral("Lyon")}, {headline, QStringLiteral("Second packet")}}},
        {"UTF-16 in a TIFF", utf16(embeddedPacket(rated(QStringLiteral("4")))), {}, 4, {}, true},
        {"NUL after the packet in a TIFF", embeddedPacket(rated(QStringLiteral("1"))) + '\0', {}, 1, {}, true},
    };
    const ColorClasses classes(ColorClasses::pm6Qel().names(), true);
    // No case starts with a rating of 2, so an old rating left in place cannot pass for the new
    // one.
    const XMP::Fields fields{2, 3, true};
    const QString label = *classes.name(fields.colorClass);

    QTemporaryDir dir;
    QStringList files;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = photo(c, dir.path());
        files.append(file);

        // A packet that cannot be read is recorded and then treated as empty text, so the
        // remaining checks and cases still run.
        const auto before = IPTC::embeddedXMP(file);
        EXPECT_TRUE(before) << "the packet reads";
        EXPECT_EQ(XMP::read(before.value_or(QString()), classes).rating, c.rating);
        // These packets hold no caption, so the value can come only from the IPTC-IIM block beside
        // them.
        if (c.after.contains("Old caption")) {
            EXPECT_EQ(IPTC::readEmbedded(file).value(caption), "Old caption");
        }
        // For the case with two packets this also shows that the text read covers both, as the
        // headline is only in the second.
        for (auto kept = c.kept.cbegin(); kept != c.kept.cend(); ++kept)
            EXPECT_TRUE(before.value_or(QString()).contains(kept.value())) << qPrintable(kept.key());
    }

    QStringList tags{QStringLiteral("XMP-xmp:Rating"), QStringLiteral("XMP-xmp:Label"), QStringLiteral("XMP-dc:Description"),
                     QStringLiteral("XMP-dc:Subject"), QStringLiteral("XMP-xmp:CreatorTool"), headline, city};
    // Has to run before the writes, as it records which warnings the files gave to begin with.
    const QList<OutsideChecks::Report> judgedBefore = OutsideChecks::exiftool(files, tags);

    for (const QString &file : std::as_const(files)) {
        SCOPED_TRACE(qPrintable(file));
        try {
            // Patches rating, label and tag first. The caption and keywords go in with a separate
            // write, which must leave those fields as they are. A write error is recorded for its
            // file and the loop moves on to the next.
            IPTC::rewriteEmbedded(file, std::nullopt, true,
                                  [&](const QString &text) { return XMP::patch(text, fields, QStringLiteral("000001"), classes); });
            IPTC::writeEmbedded({{caption, IPTC::Value(QStringLiteral("Ring bearer"))}, {keywords, IPTC::Value(QStringLiteral("bride, groom"))}},
                                file, std::nullopt);
        } catch (const XMP::WriteError &error) {
            ADD_FAILURE() << error.what();
        }
    }

    const QList<OutsideChecks::Report> judged = OutsideChecks::exiftool(files, tags);
    for (qsizetype i = 0; i < files.size(); ++i) {
        const Case &c = cases[i];
        const QString &file = files[i];
        SCOPED_TRACE(c.name);
        const QString written = IPTC::embeddedXMP(file).value_or(QString());
        EXPECT_EQ(XMP::read(written, classes), fields);
        // Counts the attribute and the element form under any prefix, so a rating added as xmp
        // beside an old xap one would be found.
        EXPECT_EQ(written.count(QStringLiteral(":Rating=")) + written.count(QStringLiteral(":Rating>")), 1) << "one rating";
        const IPTC::Values values = IPTC::readEmbedded(file);
        EXPECT_EQ(values.value(caption), "Ring bearer");
        EXPECT_EQ(values.value(keywords), "bride, groom");
        const QByteArray stored = TestFiles::contents(file);
        // In a JPEG the signature precedes each standard packet, so a count of 1 means the second
        // packet was merged and removed. A TIFF holds the packet in a tag without the signature,
        // hence 0.
        EXPECT_EQ(stored.count(xmpSignature), c.tiff ? 0 : 1) << "one packet";
        const auto container = EmbeddedXMP::container(stored);
        const QByteArray packet = container ? EmbeddedXMP::packet(*container, stored).value_or(QByteArray()) : QByteArray();
        // EF BB BF directly after the opening quote shows that the UTF-16 packets were converted
        // when written.
        EXPECT_TRUE(packet.startsWith("<?xpacket begin=\"\xEF\xBB\xBF\"")) << "UTF-8";
        EXPECT_TRUE(packet.endsWith("<?xpacket end=\"w\"?>")) << "no NUL after the packet";

        const OutsideChecks::Report &report = judged[i];
        EXPECT_EQ(report.values.value(QStringLiteral("XMP-xmp:Rating")), "2");
        EXPECT_EQ(report.values.value(QStringLiteral("XMP-xmp:Label")), label);
        EXPECT_EQ(report.values.value(QStringLiteral("XMP-dc:Description")), "Ring bearer");
        EXPECT_EQ(report.values.value(QStringLiteral("XMP-dc:Subject")), "bride, groom");
        for (auto kept = c.kept.cbegin(); kept != c.kept.cend(); ++kept)
            EXPECT_EQ(report.values.value(kept.key()), kept.value());
        // Validation's first line counts the warnings; fewer than before is fine.
        for (const QString &warning : report.warnings.filter(QRegularExpression(QStringLiteral("^(?!Validate:)"))))
            EXPECT_TRUE(judgedBefore[i].warnings.contains(warning)) << qPrintable(warning);

        const OutsideChecks::Exiv2Xmp exiv2 = OutsideChecks::exiv2Xmp(file);
        EXPECT_TRUE(exiv2.errors.isEmpty()) << qPrintable(exiv2.errors.join(QLatin1Char('\n')));
        EXPECT_EQ(exiv2.values.value(QStringLiteral("Xmp.xmp.Rating")), "2");
        EXPECT_EQ(exiv2.values.value(QStringLiteral("Xmp.xmp.Label")), label);
        // The description is stored per language, and Exiv2 prints the language in front of the
        // text.
        EXPECT_EQ(exiv2.values.value(QStringLiteral("Xmp.dc.description")), "lang=\"x-default\" Ring bearer");
        EXPECT_EQ(exiv2.values.value(QStringLiteral("Xmp.dc.subject")), "bride, groom");
    }
}
