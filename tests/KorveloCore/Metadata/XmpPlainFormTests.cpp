/*
 * Checks the rewriting of RDF in which a property only names a node by rdf:nodeID and the node's
 * content stands elsewhere in the packet. XMP::plainForm moves such content into the property that
 * names it, so that the result reads as ordinary nested XMP. Where that cannot be done without
 * doubt or loss, it gives no text at all. The helpers build small packets without extra blanks,
 * and one table pairs each input with the exact text expected or with none.
 */
#include "KorveloCore/Metadata/XMP.h"

#include <gtest/gtest.h>

namespace {

// A packet whose rdf:RDF binds dc and ns (to the first namespace) and holds `body`.
QString packetHolding(const QString &body)
{
    // The bindings sit on rdf:RDF, so they hold for the descriptions and for the nodes beside them
    // unless one of these declares a prefix anew.
    return QStringLiteral("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
                          "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:ns=\"urn:one\">")
        + body + QStringLiteral("</rdf:RDF></x:xmpmeta>");
}

// A description about the photo holding `properties`.
QString about(const QString &properties, const QString &declarations = QString())
{
    // The declarations are joined on as they are, so they must begin with a blank. They hold
    // inside this description only, not in the nodes that follow it.
    return QStringLiteral("<rdf:Description rdf:about=\"\"") + declarations + QLatin1Char('>') + properties + QStringLiteral("</rdf:Description>");
}

// Written out in full because the value of rdf:type is a URI, in which the prefix rdf would not be
// resolved.
const QString bag = QStringLiteral("http://www.w3.org/1999/02/22-rdf-syntax-ns#Bag");

} // namespace

// A node typed through rdf:type becomes an element of that type, and its numbered members become
// rdf:li in the order of their numbers: rdf:_2 b before rdf:_1 a comes out as a, b, with xml:lang
// kept on a. Nodes named inside moved nodes are followed too. Refused are a node named twice, one
// not found, one that contains itself, a property that also has text, and containers whose type or
// members do not fit.
TEST(XmpPlainForm, BlankNodesGoWhereTheyAreNamed)
{
    // In the namespace case the moved node was written where ns meant urn:one but lands in a
    // description where ns means urn:two. It therefore has to carry its own xmlns:ns="urn:one", or
    // ns:where would silently become another property.
    const struct
    {
        const char *name;
        QString text;
        // No value means the packet is refused. That differs from a packet with nothing to move,
        // which comes back unchanged, as does a node that no property names.
        std::optional<QString> plain;
    } cases[] = {
        {"no node named", packetHolding(about(QStringLiteral("<dc:subject/>"))), packetHolding(about(QStringLiteral("<dc:subject/>")))},
        {"a typed node", packetHolding(about(QStringLiteral("<dc:subject rdf:nodeID=\"k\"/>")) + QStringLiteral("\n <rdf:Bag rdf:nodeID=\"k\"><rdf:li>a</rdf:li></rdf:Bag>")),
         packetHolding(about(QStringLiteral("<dc:subject><rdf:Bag><rdf:li>a</rdf:li></rdf:Bag></dc:subject>")))},
        {"a description typed as a container, members in their order",
         packetHolding(about(QStringLiteral("<dc:subject rdf:nodeID=\"k\"></dc:subject>"))
                       + QStringLiteral("<rdf:Description rdf:nodeID=\"k\" rdf:type=\"%1\"><rdf:_2>b</rdf:_2><rdf:_1 xml:lang=\"en\">a</rdf:_1></rdf:Description>").arg(bag)),
         packetHolding(about(QStringLiteral("<dc:subject><rdf:Bag><rdf:li xml:lang=\"en\">a</rdf:li><rdf:li>b</rdf:li></rdf:Bag></dc:subject>")))},
        {"a structure keeps the namespaces it was given",
         packetHolding(about(QStringLiteral("<dc:source rdf:nodeID=\"s\"/>"), QStringLiteral(" xmlns:ns=\"urn:two\""))
                       + QStringLiteral("<rdf:Description rdf:nodeID=\"s\"><ns:where>Ghent</ns:where></rdf:Description>")),
         packetHolding(about(QStringLiteral("<dc:source><rdf:Description xmlns:ns=\"urn:one\"><ns:where>Ghent</ns:where></rdf:Description></dc:source>"),
                      QStringLiteral(" xmlns:ns=\"urn:two\"")))},
        {"a node named inside another",
         packetHolding(about(QStringLiteral("<dc:source rdf:nodeID=\"s\"/>")) + QStringLiteral("<rdf:Description rdf:nodeID=\"s\"><ns:list rdf:nodeID=\"l\"/></rdf:Description>")
                       + QStringLiteral("<rdf:Seq rdf:nodeID=\"l\"><rdf:li>x</rdf:li></rdf:Seq>")),
         packetHolding(about(QStringLiteral("<dc:source><rdf:Description><ns:list><rdf:Seq><rdf:li>x</rdf:li></rdf:Seq></ns:list></rdf:Description></dc:source>")))},
        {"a node no property names stays",
         packetHolding(about(QString()) + QStringLiteral("<rdf:Description rdf:nodeID=\"n\" ns:a=\"1\"/>")),
         packetHolding(about(QString()) + QStringLiteral("<rdf:Description rdf:nodeID=\"n\" ns:a=\"1\"/>"))},
        {"a node named twice",
         packetHolding(about(QStringLiteral("<dc:subject rdf:nodeID=\"k\"/><dc:type rdf:nodeID=\"k\"/>")) + QStringLiteral("<rdf:Bag rdf:nodeID=\"k\"/>")),
         std::nullopt},
        {"a node never given", packetHolding(about(QStringLiteral("<dc:subject rdf:nodeID=\"k\"/>"))), std::nullopt},
        {"a node inside itself",
         packetHolding(about(QStringLiteral("<dc:source rdf:nodeID=\"s\"/>")) + QStringLiteral("<rdf:Description rdf:nodeID=\"s\"><ns:self rdf:nodeID=\"s\"/></rdf:Description>")),
         std::nullopt},
        {"a property with a node and a value of its own",
         packetHolding(about(QStringLiteral("<dc:subject rdf:nodeID=\"k\">a</dc:subject>")) + QStringLiteral("<rdf:Bag rdf:nodeID=\"k\"/>")), std::nullopt},
        {"a container with a child that is no member",
         packetHolding(about(QStringLiteral("<dc:subject rdf:nodeID=\"k\"/>"))
                       + QStringLiteral("<rdf:Description rdf:nodeID=\"k\" rdf:type=\"%1\"><ns:odd>b</ns:odd></rdf:Description>").arg(bag)),
         std::nullopt},
        {"members without a container type",
         packetHolding(about(QStringLiteral("<dc:subject rdf:nodeID=\"k\"/>")) + QStringLiteral("<rdf:Description rdf:nodeID=\"k\"><rdf:_1>a</rdf:_1></rdf:Description>")),
         std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto plain = XMP::plainForm(c.text);
        // Compared character by character, so the place the node was taken from counts as well: in
        // the typed node case the newline and blank before it must be gone.
        EXPECT_EQ(plain, c.plain);
        // A failed EXPECT_EQ does not end the loop, and reading an empty optional is undefined, so
        // the value is tested first.
        if (plain) {
            EXPECT_TRUE(XMP::isWellFormed(*plain));
        }
    }
}
