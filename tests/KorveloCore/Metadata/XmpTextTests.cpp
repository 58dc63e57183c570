/*
 * Pins down how XMP text is read, edited, checked and decoded, on strings and bytes rather than
 * files. Most tests are tables: a loop makes one XMP call per row, SCOPED_TRACE names the row in a
 * failure, and the result is compared whole, so a stray blank fails like a wrong value.
 * description() builds a small complete packet, while rows with bare fragments show that reading
 * and setting need no complete document.
 */
#include "KorveloCore/Metadata/XMP.h"
#include "KorveloCore/Metadata/SidecarFile.h"
#include "tests/support/Fixtures.h"

#include <QStringEncoder>
#include <gtest/gtest.h>

namespace {

// Prefix, local name and namespace. The prefix is what a new property gets when the text binds
// none to the namespace; where the text binds another, such as xap, that one is used.
const XMP::Field rating{QStringLiteral("xmp"), QStringLiteral("Rating"), QStringLiteral("http://ns.adobe.com/xap/1.0/")};
const XMP::Field city{QStringLiteral("photoshop"), QStringLiteral("City"), QStringLiteral("http://ns.adobe.com/photoshop/1.0/")};

// The attributes are pasted straight after rdf:about="", so they must bring their own leading
// whitespace. They must also declare xmp if they use it, since just x and rdf are bound here.
QString description(const QString &attributes, const QString &body = QString())
{
    const QString open = QStringLiteral("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
                                        "<rdf:Description rdf:about=\"\"") + attributes;
    const QString close = QStringLiteral("</rdf:RDF></x:xmpmeta>");
    // A null body gives a self-closing tag, while an empty but non-null one gives a start and an
    // end tag.
    return body.isNull() ? open + QStringLiteral("/>") + close : open + QLatin1Char('>') + body + QStringLiteral("</rdf:Description>") + close;
}

// One call of XMP::set: the text before, the value (none removes), the text after.
struct SetCase
{
    const char *name;
    QString before;
    std::optional<QString> value;
    QString after;
};

void expectSets(const XMP::Field &field, std::initializer_list<SetCase> cases)
{
    for (const SetCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(XMP::set(field, c.value, c.before), c.after);
    }
}

} // namespace

TEST(XmpText, ValueIsReadAsWritten)
{
    struct Case
    {
        const char *name;
        QString text;
        std::optional<QString> expected;
    };
    // An attribute wins even over an earlier element: with 2 in the element and 5 in the
    // attribute, 5 is returned. The attribute needs whitespace before its name, which keeps
    // axmp:Rating from matching and also rules out a match at the very start. A mention inside
    // another value or in an end tag must not stop the search.
    const Case cases[] = {
        {"attribute", QStringLiteral(" xmp:Rating=\"3\""), QStringLiteral("3")},
        {"blanks around =", QStringLiteral("\txmp:Rating = \"4\""), QStringLiteral("4")},
        {"attribute before element", QStringLiteral("<xmp:Rating>2</xmp:Rating> xmp:Rating=\"5\""), QStringLiteral("5")},
        {"element", QStringLiteral("<xmp:Rating> 2 </xmp:Rating>"), QStringLiteral(" 2 ")},
        {"entities unresolved", QStringLiteral(" xmp:Rating=\"&amp;1\""), QStringLiteral("&amp;1")},
        {"single quotes not recognised", QStringLiteral(" xmp:Rating='3'"), std::nullopt},
        {"element with attributes not recognised", QStringLiteral("<xmp:Rating a=\"1\">2</xmp:Rating>"), std::nullopt},
        {"no whitespace before attribute", QStringLiteral("axmp:Rating=\"3\""), std::nullopt},
        {"absent", QStringLiteral("<x/>"), std::nullopt},
        {"named first where it is no property", QStringLiteral(" a:Note=\"see xmp:Rating\" </xmp:Rating> xmp:Rating=\"2\""), QStringLiteral("2")},
        {"at the text's start", QStringLiteral("xmp:Rating=\"3\""), std::nullopt},
        {"dotted and dashed prefix", description(QStringLiteral(" xmlns:a.b-c=\"http://ns.adobe.com/xap/1.0/\" a.b-c:Rating=\"4\"")), QStringLiteral("4")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(XMP::value(rating, c.text), c.expected);
    }
}

TEST(XmpText, SetChangesAPropertyInItsOwnForm)
{
    // Replacing drops the blanks around the equals sign but keeps the line break and indentation
    // before the name. Removing takes that whitespace along, and for an element its whole line. In
    // a value &, " and < are escaped, while > and ' stay. Without an rdf:Description to insert
    // into, the text comes back unchanged.
    expectSets(rating, {
        {"attribute replaced", QStringLiteral("<d a=\"1\"\n   xmp:Rating = \"3\"/>"), QStringLiteral("4"), QStringLiteral("<d a=\"1\"\n   xmp:Rating=\"4\"/>")},
        {"attribute removed with its whitespace", QStringLiteral("<d a=\"1\"\n   xmp:Rating=\"3\"/>"), std::nullopt, QStringLiteral("<d a=\"1\"/>")},
        {"element replaced in place", QStringLiteral("<d>\n   <xmp:Rating>2</xmp:Rating>\n</d>"), QStringLiteral("5"),
         QStringLiteral("<d>\n   <xmp:Rating>5</xmp:Rating>\n</d>")},
        {"element removed with indentation and line feed", QStringLiteral("<d>\n   <xmp:Rating>2</xmp:Rating>\n</d>"), std::nullopt,
         QStringLiteral("<d>\n</d>")},
        {"escaped value", QStringLiteral("<d xmp:Rating=\"1\"/>"), QStringLiteral("a&\"<>'"), QStringLiteral("<d xmp:Rating=\"a&amp;&quot;&lt;>'\"/>")},
        {"nothing to remove", QStringLiteral("<d/>"), std::nullopt, QStringLiteral("<d/>")},
        {"no description to insert into", QStringLiteral("<d/>"), QStringLiteral("1"), QStringLiteral("<d/>")},
    });
    // set() escapes but value() doesn't resolve, so what is read back is the escaped spelling, not
    // the value passed in.
    EXPECT_EQ(XMP::value(rating, XMP::set(rating, QStringLiteral("a&\"<"), description(QString()))), "a&amp;&quot;&lt;");
}

TEST(XmpText, InsertedAttributesFollowTheTagsLayout)
{
    EXPECT_EQ(XMP::set(rating, QStringLiteral("3"), description(QString())),
              description(QStringLiteral(" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmp:Rating=\"3\"")));

    // The last attribute sits on its own line behind four blanks, and both additions, the
    // declaration and the property, repeat that line break and indentation.
    const QString perLine = QStringLiteral("<rdf:Description rdf:about=\"\"\n    xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">\n</rdf:Description>");
    EXPECT_EQ(XMP::set(city, QStringLiteral("Oslo"), perLine),
              QStringLiteral("<rdf:Description rdf:about=\"\"\n    xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"\n"
                             "    xmlns:photoshop=\"http://ns.adobe.com/photoshop/1.0/\"\n    photoshop:City=\"Oslo\">\n</rdf:Description>"));

    // The description that already declares the prefix gets the property.
    const QString two = QStringLiteral("<rdf:Description a=\"1\"/><rdf:Description xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"/>");
    // Using the first description would need a second declaration of the namespace; the later one
    // has it already, so just the property is added.
    EXPECT_EQ(XMP::set(rating, QStringLiteral("2"), two),
              QStringLiteral("<rdf:Description a=\"1\"/><rdf:Description xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmp:Rating=\"2\"/>"));
}

TEST(XmpText, OpeningTagsSkipNestedDescriptionsAndQuotedBrackets)
{
    // Four description tags open here, but the two nested ones don't count. If the self-closing
    // one were taken for a level still to be closed, the outer end tag wouldn't return the depth
    // to zero and the tag with c would be missed.
    const QString text = QStringLiteral("<rdf:Description a=\"x>y\"><rdf:Description/><rdf:Description b=\"1\"></rdf:Description>"
                                        "</rdf:Description>\n<rdf:Description c=\"2\"/>");
    const QList<XMP::TagRange> tags = XMP::openingTags(QStringLiteral("rdf:Description"), text);
    ASSERT_EQ(tags.size(), 2);
    EXPECT_EQ(text.sliced(tags[0].begin, tags[0].length()), "<rdf:Description a=\"x>y\">");
    EXPECT_EQ(text.sliced(tags[1].begin, tags[1].length()), "<rdf:Description c=\"2\"/>");
    // The quote isn't closed, so the tag has no end and is left out rather than given a range up
    // to the end of the text.
    EXPECT_TRUE(XMP::openingTags(QStringLiteral("rdf:Description"), QStringLiteral("<rdf:Description a=\"unclosed")).isEmpty());
}

TEST(XmpText, WellFormednessRefusesWhatOtherReadersWouldChokeOn)
{
    struct Case
    {
        const char *name;
        QString text;
        bool wellFormed;
    };
    // Replacing about puts the odd character into an attribute name. The NUL row passes the length
    // 6, since a length found by looking for the terminator would stop after ab. XML allows the
    // emoji in a name, and it is a complete surrogate pair, so the lone 0xD800 is refused for
    // being unpaired. The DTD row is refused although XML itself permits a DTD.
    const Case cases[] = {
        {"empty packet", XMP::emptyPacket(), true},
        {"character references", description(QStringLiteral(" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmp:Label=\"&amp;&#233;\"")), true},
        {"truncated", XMP::emptyPacket().left(120), false},
        {"empty", QString(), false},
        {"duplicate attribute", description(QStringLiteral(" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmp:Rating='3' xmp:Rating=\"4\"")), false},
        {"unbound prefix", description(QStringLiteral(" xmp:Rating=\"4\"")), false},
        {"undeclared entity", description(QStringLiteral(" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmp:Label=\"&bad;\"")), false},
        {"DTD", QStringLiteral("<!DOCTYPE x [<!ENTITY e \"v\">]>") + description(QString()), false},
        {"NUL character", description(QString()).replace(QStringLiteral("about"), QString::fromUtf16(u"ab\0out", 6)), false},
        {"control character", description(QString()).replace(QStringLiteral("about"), QStringLiteral("ab\x01out")), false},
        {"unpaired surrogate", description(QString()).replace(QStringLiteral("about"), QString(QChar(0xD800))), false},
        {"emoji", description(QString()).replace(QStringLiteral("about"), QStringLiteral("\U0001F600")), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(XMP::isWellFormed(c.text), c.wellFormed);
    }
}

// Past the largest packet a file reader takes, a text is refused before it is parsed: the
// parse would hold many times its size in memory.
TEST(XmpText, WellFormednessStopsAtTheLargestPacket)
{
    const QString packet = description(QString());
    // The limit is inclusive: exactly the largest size passes, one more is refused.
    EXPECT_TRUE(XMP::isWellFormed(Fixtures::paddedPacket(packet, SidecarFile::largest)));
    EXPECT_FALSE(XMP::isWellFormed(Fixtures::paddedPacket(packet, SidecarFile::largest + 1)));
    // In UTF-8 é takes two bytes and a takes one, so the replacement enlarges the stored size but
    // not the character count: padding made wholly of a would grow from five to ten eighths of the
    // limit.
    EXPECT_FALSE(XMP::isWellFormed(Fixtures::paddedPacket(QString(), SidecarFile::largest * 5 / 8).replace(QLatin1Char('a'), QChar(0xE9)) + packet))
        << "counted in bytes as stored, not in characters";
}

TEST(XmpText, EmptyPacketIsTheSevenLines)
{
    // Checked as UTF-8 bytes because the begin attribute holds U+FEFF, which is invisible as text
    // but shows as EF BB BF here.
    const QByteArray bytes = XMP::emptyPacket().toUtf8();
    EXPECT_TRUE(bytes.startsWith("<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"));
    EXPECT_EQ(bytes.count('\n'), 7);
    // This empty description gives set() its place to insert; without one it would leave the text
    // unchanged.
    EXPECT_TRUE(bytes.contains("\n  <rdf:Description rdf:about=\"\"/>\n"));
    EXPECT_TRUE(bytes.endsWith("</x:xmpmeta>\n<?xpacket end=\"w\"?>\n"));
}

TEST(XmpText, PropertiesAreFoundByNamespaceWhateverThePrefix)
{
    const QString xap = QStringLiteral(" xmlns:xap=\"http://ns.adobe.com/xap/1.0/\"");
    // An edit keeps the prefix it finds, and a new property takes the declared one instead of
    // adding a declaration. Removing the property leaves its xmlns declaration in place.
    expectSets(rating, {
        {"old prefix changed in place", description(xap + QStringLiteral(" xap:Rating=\"4\"")), QStringLiteral("2"),
         description(xap + QStringLiteral(" xap:Rating=\"2\""))},
        {"old prefix removed", description(xap + QStringLiteral(" xap:Rating=\"4\"")), std::nullopt, description(xap)},
        {"old prefix in element form", description(xap, QStringLiteral("<xap:Rating>4</xap:Rating>")), QStringLiteral("1"),
         description(xap, QStringLiteral("<xap:Rating>1</xap:Rating>"))},
        {"added under the prefix its description declares", description(xap), QStringLiteral("3"),
         description(xap + QStringLiteral(" xap:Rating=\"3\""))},
    });
    EXPECT_EQ(XMP::value(rating, description(xap + QStringLiteral(" xap:Rating=\"4\""))), "4");
    EXPECT_EQ(XMP::prefixesBoundTo(rating.namespaceUri, description(xap + QStringLiteral(" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\""))),
              QStringList({QStringLiteral("xap"), QStringLiteral("xmp")}));
}

// The prefixes a new property may go under: those the packet's start tags bind to its
// namespace, of letters, digits and underscores, as new properties have always been written.
TEST(XmpText, PrefixesBoundToANamespaceAreThoseItsTagsDeclare)
{
    const QString uri = rating.namespaceUri;
    // The namespace must match as a whole: with an x appended it is another one. The dotted prefix
    // x.m isn't listed, although value() does read a property under such a prefix, as a.b-c:Rating
    // shows.
    const struct
    {
        const char *name;
        QString text;
        QStringList expected;
    } cases[] = {
        {"in the order declared", description(QStringLiteral(" xmlns:xap=\"%1\" xmlns:xmp=\"%1\"").arg(uri)), {QStringLiteral("xap"), QStringLiteral("xmp")}},
        {"declared again inside, listed once",
         description(QStringLiteral(" xmlns:xmp=\"%1\"").arg(uri), QStringLiteral("<dc:a xmlns:dc=\"d\" xmlns:xmp=\"%1\"/>").arg(uri)), {QStringLiteral("xmp")}},
        {"a comment declares nothing", description(QString(), QStringLiteral("<!-- <a xmlns:xmp=\"%1\"/> -->").arg(uri)), {}},
        {"a dotted prefix", description(QStringLiteral(" xmlns:x.m=\"%1\"").arg(uri)), {}},
        {"bound to another namespace", description(QStringLiteral(" xmlns:xmp=\"%1x\"").arg(uri)), {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(XMP::prefixesBoundTo(uri, c.text), c.expected);
    }
}

TEST(XmpText, DecodesPacketsInEveryEncodingTheStandardAllows)
{
    const QString text = QStringLiteral("<?xpacket begin=\"\uFEFF\"?><x:xmpmeta xmlns:x=\"adobe:ns:meta/\">caf\u00E9</x:xmpmeta>");
    // encode() returns a proxy that refers to the encoder, so it is turned into bytes while the
    // temporary encoder still exists. No byte-order mark is written by default.
    const auto encoded = [&](QStringConverter::Encoding encoding) { return QByteArray(QStringEncoder(encoding).encode(text)); };
    const auto declared = [&](const QString &encoding) { return QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>").arg(encoding) + text; };
    struct Case
    {
        const char *name;
        QByteArray bytes;
        std::optional<QString> expected;
    };
    // Just one of the UTF-16 and UTF-32 rows has a byte-order mark, so the encoding must be told
    // from the bytes. That mark is dropped, while the UTF-8 one stays as U+FEFF. A single NUL
    // after UTF-16 is ignored although it makes the length odd, but a stray A there is half a
    // character. In Latin-1 é is the lone byte E9, which is no valid UTF-8.
    const Case cases[] = {
        {"UTF-8", text.toUtf8(), text},
        {"UTF-8 with NUL bytes after it", text.toUtf8() + QByteArray(3, '\0'), text},
        {"UTF-8 with a byte-order mark kept", "\xEF\xBB\xBF" + text.toUtf8(), QChar(0xFEFF) + text},
        {"UTF-16 little-endian", encoded(QStringConverter::Utf16LE), text},
        {"UTF-16 big-endian", encoded(QStringConverter::Utf16BE), text},
        {"UTF-16 with a byte-order mark", "\xFF\xFE" + encoded(QStringConverter::Utf16LE), text},
        {"UTF-16 with a NUL byte after it", encoded(QStringConverter::Utf16LE) + '\0', text},
        {"UTF-32 big-endian", encoded(QStringConverter::Utf32BE), text},
        {"UTF-32 little-endian", encoded(QStringConverter::Utf32LE), text},
        {"UTF-16 with an XML declaration", QStringEncoder(QStringConverter::Utf16LE).encode(declared(QStringLiteral("UTF-16"))),
         declared(QStringLiteral("UTF-8"))},
        {"Latin-1", text.toLatin1(), std::nullopt},
        {"UTF-16 cut in a character", encoded(QStringConverter::Utf16LE) + 'A', std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(XMP::decode(c.bytes), c.expected);
    }
}

TEST(XmpText, APacketWithoutADescriptionGetsOne)
{
    const QString rdf = QStringLiteral("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"");
    const QString added = QStringLiteral("\n  <rdf:Description rdf:about=\"\"/>");
    struct Case
    {
        const char *name;
        QString text;
        std::optional<QString> expected;
    };
    // A self-closing list has to be opened up, so it also gains an end tag on a line of its own.
    // Without rdf:RDF there is no place for a description, which gives nullopt rather than the
    // unchanged text.
    const Case cases[] = {
        {"has one", description(QString()), description(QString())},
        {"empty list", rdf + QStringLiteral("></rdf:RDF></x:xmpmeta>"), rdf + QLatin1Char('>') + added + QStringLiteral("</rdf:RDF></x:xmpmeta>")},
        {"self-closing list", rdf + QStringLiteral("/></x:xmpmeta>"),
         rdf + QLatin1Char('>') + added + QStringLiteral("\n </rdf:RDF></x:xmpmeta>")},
        {"no list", QStringLiteral("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>"), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = XMP::withDescription(c.text);
        EXPECT_EQ(result, c.expected);
        if (result) {
            // Equality alone would also accept an expected text that is itself broken.
            EXPECT_TRUE(XMP::isWellFormed(*result));
        }
    }
}
