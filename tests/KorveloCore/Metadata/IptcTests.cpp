/*
 * Checks the IPTC layer, which reads named fields out of XMP packet text and patches changes back
 * into that text. The helpers build packets from a fixed frame, so many expected results are
 * compared character by character and pin down indentation and the place of insertion as well as
 * the values. Read tests go from a packet to a map of field ids and texts. Patch tests go from a
 * packet and a set of changes to a new packet, which is often read again. The last argument of
 * patch separates a sidecar, false, from an embedded packet, true.
 */
#include "KorveloCore/Metadata/IPTC.h"
#include "KorveloCore/Metadata/SidecarFile.h"
#include "KorveloCore/Metadata/XMP.h"
#include "tests/support/Fixtures.h"

#include <gtest/gtest.h>

namespace {

// The frame around the descriptions. Its line breaks and indentation matter, since patched texts
// are compared with it exactly.
const QString rdfOpen = QStringLiteral(
    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
    " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n");
const QString rdfClose = QStringLiteral(" </rdf:RDF>\n</x:xmpmeta>\n");

// A packet with one open description holding `body` (one element per line).
QString packet(const QString &declarations, const QString &body)
{
    // The declarations follow the rdf:about attribute directly, so they must begin with a space.
    // They may carry property attributes too, such as photoshop:City. The body has to end with a
    // line break to keep the closing tag on its own line.
    return rdfOpen + QStringLiteral("  <rdf:Description rdf:about=\"\"") + declarations + QStringLiteral(">\n") + body
        + QStringLiteral("  </rdf:Description>\n") + rdfClose;
}

// Each of these constants begins with a space, so they can be joined to each other and put into a
// tag as they are.
const QString photoshopNs = QStringLiteral(" xmlns:photoshop=\"http://ns.adobe.com/photoshop/1.0/\"");
const QString dcNs = QStringLiteral(" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"");
const QString coreNs = QStringLiteral(" xmlns:Iptc4xmpCore=\"http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/\"");
const QString extNs = QStringLiteral(" xmlns:Iptc4xmpExt=\"http://iptc.org/std/Iptc4xmpExt/2008-02-29/\"");

// A single change. An empty optional asks for the field to be cleared.
IPTC::Changes change(const QString &id, const std::optional<IPTC::Value> &value)
{
    return IPTC::Changes{{id, value}};
}

} // namespace

TEST(IptcFields, TableHoldsTheFieldsInOrder)
{
    // The count and the two ends catch a field that was added, lost or moved to the front or the
    // back.
    ASSERT_EQ(IPTC::fields().size(), 48);
    EXPECT_EQ(IPTC::fields().first().id, "Description/Caption");
    EXPECT_EQ(IPTC::fields().last().id, "Label");
    EXPECT_EQ(IPTC::contactParts().size(), 8);

    // The id is the name used in changes and values, while qname is the property in the packet:
    // Keywords is stored as dc:subject.
    const auto keywords = IPTC::field(QStringLiteral("Keywords"));
    ASSERT_TRUE(keywords);
    EXPECT_EQ(keywords->qname(), "dc:subject");
    EXPECT_EQ(keywords->kind, IPTC::Kind::Bag);
    EXPECT_TRUE(keywords->appendable);
    EXPECT_EQ(keywords->namespaceUri, "http://purl.org/dc/elements/1.1/");
    EXPECT_EQ(IPTC::field(QStringLiteral("Creator/Photographer"))->qname(), "dc:creator");
    EXPECT_EQ(IPTC::field(QStringLiteral("Label"))->qname(), "xmp:Label");
    // Ids match exactly: another case or a trailing space finds nothing.
    for (const char *unknown : {"keywords", "Keywords ", "Address", "Contact Info "})
        EXPECT_FALSE(IPTC::field(QString::fromUtf8(unknown))) << unknown;
}

TEST(IptcValues, SplitAndTidy)
{
    // Commas and semicolons both separate, the pieces are trimmed and empty ones are dropped, so
    // the run of separators between c and d adds no item.
    EXPECT_EQ(IPTC::split(QStringLiteral(" a, b;c ,, ;\td ")), QStringList({"a", "b", "c", "d"}));
    EXPECT_EQ(IPTC::split(QStringLiteral(" , ; ")), QStringList());
    // Only the caption keeps its leading line breaks, and even there the space before them and the
    // spaces at the end go. A headline is trimmed on both sides.
    const QString messy = QStringLiteral(" \n\nHello  ");
    EXPECT_EQ(IPTC::tidy(messy, QStringLiteral("Description/Caption")), "\n\nHello");
    EXPECT_EQ(IPTC::tidy(messy, QStringLiteral("Headline")), "Hello");
    // A caption of nothing but blanks is empty, so the exception for line breaks does not keep it
    // alive.
    EXPECT_EQ(IPTC::tidy(QStringLiteral(" \t "), QStringLiteral("Description/Caption")), "");
}

TEST(IptcRead, ReadsEveryFormOtherProgramsWrite)
{
    // The whole map is compared, so a field that was read but not expected fails the case too.
    struct Case
    {
        const char *name;
        QString xmp;
        IPTC::Values expected;
    };
    // The first cases hold valid ways to write a property: attribute, element, list, language
    // alternative and structure, where a prefix counts by its namespace and not by its spelling.
    // The last ones have to give no fields. Among them, the nested entities multiply by ten at
    // each of eight levels, so ten uses of the last stand for a billion copies of the first; the
    // read has to give up instead of expanding them. The external entity names a local file, whose
    // content must not end up in a field.
    const Case cases[] = {
        {"attribute", packet(photoshopNs + QStringLiteral(" photoshop:City=\"Paris\""), {}), {{"City", "Paris"}}},
        {"element under another prefix",
         packet(QStringLiteral(" xmlns:ps=\"http://ns.adobe.com/photoshop/1.0/\""), QStringLiteral("   <ps:Headline>  Hi &amp; &lt;there&gt; </ps:Headline>\n")),
         {{"Headline", "Hi & <there>"}}},
        {"bag items trimmed, empty dropped",
         packet(dcNs, QStringLiteral("   <dc:subject><rdf:Bag><rdf:li> a </rdf:li><rdf:li>b</rdf:li><rdf:li> </rdf:li></rdf:Bag></dc:subject>\n")),
         {{"Keywords", "a, b"}}},
        {"list as plain text", packet(dcNs, QStringLiteral("   <dc:subject>\n    wedding; first dance,  Ghent \n   </dc:subject>\n")),
         {{"Keywords", "wedding, first dance, Ghent"}}},
        {"first language wins",
         packet(dcNs, QStringLiteral("   <dc:title><rdf:Alt><rdf:li xml:lang=\"de\">Hallo</rdf:li><rdf:li xml:lang=\"x-default\">Hello</rdf:li></rdf:Alt></dc:title>\n")),
         {{"Title/Object Name", "Hallo"}}},
        {"caption keeps leading line breaks",
         packet(dcNs, QStringLiteral("   <dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\"> \n\nHello  </rdf:li></rdf:Alt></dc:description>\n")),
         {{"Description/Caption", "\n\nHello"}}},
        {"contact from attribute and child",
         packet(coreNs, QStringLiteral("   <Iptc4xmpCore:CreatorContactInfo Iptc4xmpCore:CiAdrCity=\"Ghent\">\n"
                                       "    <Iptc4xmpCore:CiEmailWork>me@example.com</Iptc4xmpCore:CiEmailWork>\n"
                                       "   </Iptc4xmpCore:CreatorContactInfo>\n")),
         {{"City (Contact)", "Ghent"}, {"Emails", "me@example.com"}}},
        {"second description", rdfOpen + QStringLiteral("  <rdf:Description rdf:about=\"\"/>\n  <rdf:Description rdf:about=\"\"") + photoshopNs
             + QStringLiteral(" photoshop:Credit=\"AP\"/>\n") + rdfClose,
         {{"Credit", "AP"}}},
        {"not XML", QStringLiteral("<x:xmpmeta><rdf:RDF"), {}},
        {"undeclared entity", packet(photoshopNs, QStringLiteral("   <photoshop:City>&nowhere;</photoshop:City>\n")), {}},
        {"DTD with entities",
         QStringLiteral("<!DOCTYPE x:xmpmeta [<!ENTITY big \"Paris\">]>\n") + packet(photoshopNs, QStringLiteral("   <photoshop:City>&big;</photoshop:City>\n")),
         {}},
        {"exponential entities", QStringLiteral("<!DOCTYPE x:xmpmeta [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaa\">"
                                                "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
                                                "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\"><!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">"
                                                "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\"><!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\">"
                                                "<!ENTITY h \"&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;\"><!ENTITY i \"&h;&h;&h;&h;&h;&h;&h;&h;&h;&h;\">]>\n")
             + packet(photoshopNs, QStringLiteral("   <photoshop:City>&i;&i;&i;&i;&i;&i;&i;&i;&i;&i;</photoshop:City>\n")),
         {}},
        {"external entity", QStringLiteral("<!DOCTYPE x:xmpmeta [<!ENTITY ext SYSTEM \"file:///etc/hostname\">]>\n")
             + packet(photoshopNs, QStringLiteral("   <photoshop:City>&ext;</photoshop:City>\n")),
         {}},
        {"empty", QString(), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // An unreadable packet and an empty one give the same empty map; read has no separate sign
        // for failure.
        EXPECT_EQ(IPTC::read(c.xmp), c.expected);
    }
}

// A text past the largest packet a file reader takes is not parsed: the parse would hold
// many times its size in memory.
TEST(IptcRead, StopsAtTheLargestPacket)
{
    const QString city = packet(photoshopNs + QStringLiteral(" photoshop:City=\"Paris\""), QString());
    // The limit is inclusive: a packet of exactly the largest size is read, and one a single step
    // longer gives nothing.
    EXPECT_EQ(IPTC::read(Fixtures::paddedPacket(city, SidecarFile::largest)), IPTC::Values({{"City", "Paris"}}));
    EXPECT_TRUE(IPTC::read(Fixtures::paddedPacket(city, SidecarFile::largest + 1)).isEmpty());
}

TEST(IptcPatch, AttributeBecomesElementInSelfClosingDescription)
{
    const QString xmp = rdfOpen + QStringLiteral("  <rdf:Description rdf:about=\"\"") + photoshopNs + QStringLiteral(" photoshop:City=\"Paris\"/>\n") + rdfClose;
    const QString patched = IPTC::patch(xmp, change(QStringLiteral("City"), QStringLiteral("Lyon")), false);
    // The attribute is removed, the self-closing tag is opened and the new element goes in before
    // a closing tag that has to be created. The namespace declaration already there is used again.
    EXPECT_EQ(patched, rdfOpen + QStringLiteral("  <rdf:Description rdf:about=\"\"") + photoshopNs
                           + QStringLiteral(">\n   <photoshop:City>Lyon</photoshop:City>\n  </rdf:Description>\n") + rdfClose);
    EXPECT_TRUE(XMP::isWellFormed(patched));
    EXPECT_EQ(IPTC::read(patched), IPTC::Values({{"City", "Lyon"}}));
}

TEST(IptcPatch, InsertsIntoOpenDescriptionAndDeclaresThePrefix)
{
    // The inner, self-closing description is a trap: the new element belongs before the end of the
    // outer one, after this line.
    const QString xmp = packet(QString(), QStringLiteral("   <rdf:Description rdf:about=\"inner\"/>\n"));
    const QString patched = IPTC::patch(xmp, change(QStringLiteral("Headline"), QStringLiteral("A & B <c>")), false);
    // In element text & and < have to be escaped, while > may stand as it is, hence the bare one
    // after c.
    EXPECT_EQ(patched, packet(photoshopNs, QStringLiteral("   <rdf:Description rdf:about=\"inner\"/>\n"
                                                          "   <photoshop:Headline>A &amp; B &lt;c></photoshop:Headline>\n")));
    EXPECT_EQ(IPTC::read(patched).value("Headline"), "A & B <c>");
}

TEST(IptcPatch, TypedListTextIsSplitIntoItems)
{
    // Plain text for a list field goes through the same splitting as typed input: two kinds of
    // separator, three items, each in its own rdf:li.
    const QString patched = IPTC::patch(XMP::emptyPacket(), change(QStringLiteral("Keywords"), QStringLiteral("a, b; c")), false);
    EXPECT_TRUE(patched.contains(QStringLiteral("   <dc:subject>\n    <rdf:Bag>\n     <rdf:li>a</rdf:li>\n     <rdf:li>b</rdf:li>\n"
                                                "     <rdf:li>c</rdf:li>\n    </rdf:Bag>\n   </dc:subject>\n  </rdf:Description>")))
        << qPrintable(patched);
    EXPECT_EQ(IPTC::read(patched).value("Keywords"), "a, b, c");
    EXPECT_TRUE(XMP::isWellFormed(patched));
}

// A list read from a file and written back must keep its items: "Smith, John" is one
// person, not two, however the joined text for display looks.
TEST(IptcPatch, ListItemsStayWholeThroughReadAndWrite)
{
    const QString xmp = packet(extNs, QStringLiteral("   <Iptc4xmpExt:PersonInImage><rdf:Bag><rdf:li>Smith, John</rdf:li>"
                                                     "<rdf:li>Doe; Jane</rdf:li></rdf:Bag></Iptc4xmpExt:PersonInImage>\n"));
    const IPTC::Items items = IPTC::readItems(xmp);
    ASSERT_EQ(items.value("Persons Shown"), QStringList({"Smith, John", "Doe; Jane"}));
    // The joined text is ambiguous: splitting it again would give four pieces, Smith, John, Doe
    // and Jane. It is for display and must not be written back.
    EXPECT_EQ(IPTC::read(xmp).value("Persons Shown"), "Smith, John, Doe; Jane");

    QStringList more = items.value("Persons Shown");
    more.append(QStringLiteral("Lee, Ann"));
    // fromItems hands over the finished list, so the commas and semicolons inside the names are
    // not taken as separators.
    const QString patched = IPTC::patch(xmp, change(QStringLiteral("Persons Shown"), IPTC::Value::fromItems(more)), false);
    EXPECT_EQ(IPTC::readItems(patched).value("Persons Shown"), QStringList({"Smith, John", "Doe; Jane", "Lee, Ann"}));
    // Three items, not five: the old list is replaced and not added to.
    EXPECT_EQ(patched.count(QStringLiteral("<rdf:li>")), 3);
}

TEST(IptcPatch, ClearingInASidecarRemovesEveryFormOfTheProperty)
{
    // The same property four times: as an attribute, as an element, as an empty element and with a
    // language attribute. Leaving any of them would let the old city come back on the next read.
    const QString xmp = packet(photoshopNs + QStringLiteral(" photoshop:City=\"Paris\""),
                               QStringLiteral("   <photoshop:City>Rome</photoshop:City>\n   <photoshop:City/>\n"
                                              "   <photoshop:City xml:lang=\"en\">Oslo</photoshop:City>\n"));
    // An absent value and an empty text mean the same: clear the field.
    for (const std::optional<IPTC::Value> &cleared : {std::optional<IPTC::Value>(), std::optional<IPTC::Value>(QString())}) {
        const QString patched = IPTC::patch(xmp, change(QStringLiteral("City"), cleared), false);
        // Only the property goes; the namespace declaration stays, even though nothing uses it any
        // more.
        EXPECT_EQ(patched, packet(photoshopNs, QString()));
    }
}

TEST(IptcPatch, ClearingInAnEmbeddedPacketLeavesAnEmptyElement)
{
    const QString xmp = packet(photoshopNs, QStringLiteral("   <photoshop:City>Rome</photoshop:City>\n"));
    // With true for an embedded packet the element stays but is emptied, where a sidecar loses it
    // altogether.
    const QString patched = IPTC::patch(xmp, change(QStringLiteral("City"), std::nullopt), true);
    EXPECT_EQ(patched, packet(photoshopNs, QStringLiteral("   <photoshop:City></photoshop:City>\n")));
    // The empty element left behind has to read as no field, not as a field with an empty text.
    EXPECT_TRUE(IPTC::read(patched).isEmpty());
}

// Clearing a field in an embedded packet also empties the same property written under a
// prefix of the writer's own choosing, but never a same-named property of another schema.
TEST(IptcPatch, ClearingTouchesOnlyPrefixesOfTheFieldsNamespace)
{
    // The City inside LocationShown has the same local name but belongs to another namespace, so a
    // search by the name City alone would empty it as well.
    const QString body = QStringLiteral(
        "   <photoshop:City>Rome</photoshop:City>\n"
        "   <ps:City>Rome</ps:City>\n"
        "   <Iptc4xmpExt:LocationShown><rdf:Bag><rdf:li rdf:parseType=\"Resource\">\n"
        "    <Iptc4xmpExt:City>Venice</Iptc4xmpExt:City>\n"
        "   </rdf:li></rdf:Bag></Iptc4xmpExt:LocationShown>\n");
    // The ps prefix is bound to the same URI as photoshop, which makes ps:City the same property.
    const QString xmp = packet(photoshopNs + extNs + QStringLiteral(" xmlns:ps=\"http://ns.adobe.com/photoshop/1.0/\""), body);
    const QString patched = IPTC::patch(xmp, change(QStringLiteral("City"), std::nullopt), true);
    EXPECT_TRUE(patched.contains(QStringLiteral("<photoshop:City></photoshop:City>")));
    EXPECT_TRUE(patched.contains(QStringLiteral("<ps:City></ps:City>")));
    EXPECT_TRUE(patched.contains(QStringLiteral("<Iptc4xmpExt:City>Venice</Iptc4xmpExt:City>"))) << qPrintable(patched);
    EXPECT_TRUE(XMP::isWellFormed(patched));
}

TEST(IptcPatch, AFieldUnderAnotherPrefixIsChangedWhereItStands)
{
    const QString purlNs = QStringLiteral(" xmlns:purl=\"http://purl.org/dc/elements/1.1/\"");
    // Here the title exists only under an unusual prefix that is bound to the Dublin Core
    // namespace.
    const QString xmp = packet(purlNs, QStringLiteral("   <purl:title><rdf:Alt><rdf:li xml:lang=\"x-default\">Old</rdf:li></rdf:Alt></purl:title>\n"));
    const QString patched = IPTC::patch(xmp, change(QStringLiteral("Title/Object Name"), QStringLiteral("New")), false);
    EXPECT_EQ(IPTC::read(patched).value(QStringLiteral("Title/Object Name")), "New");
    // One opening and one closing tag: a single title is left, changed in place.
    EXPECT_EQ(patched.count(QStringLiteral(":title>")), 2) << qPrintable(patched);
    EXPECT_FALSE(patched.contains(QStringLiteral("dc:"))) << "no second copy under the usual prefix";
    EXPECT_TRUE(XMP::isWellFormed(patched));
}

TEST(IptcPatch, ContactPartsChangeOneByOne)
{
    const QString xmp = packet(coreNs, QStringLiteral("   <Iptc4xmpCore:CreatorContactInfo rdf:parseType=\"Resource\">\n"
                                                      "    <Iptc4xmpCore:CiAdrCity>Ghent</Iptc4xmpCore:CiAdrCity>\n"
                                                      "    <Iptc4xmpCore:CiTelWork>123</Iptc4xmpCore:CiTelWork>\n"
                                                      "   </Iptc4xmpCore:CreatorContactInfo>\n"));
    const QString withEmail = IPTC::patch(xmp, change(QStringLiteral("Emails"), QStringLiteral("me@example.com")), false);
    // The city and phone already in the structure must come through when only the email is set.
    EXPECT_EQ(IPTC::read(withEmail), IPTC::Values({{"City (Contact)", "Ghent"}, {"Emails", "me@example.com"}, {"Phones", "123"}}));
    // Two mentions are the opening and the closing tag of one structure, so the email went into
    // the existing one.
    EXPECT_EQ(withEmail.count(QStringLiteral("CreatorContactInfo")), 2);
    EXPECT_TRUE(XMP::isWellFormed(withEmail));

    // Clearing the last part has to remove the structure around it too, or an empty shell would
    // stay in the packet.
    IPTC::Changes clearAll;
    for (const IPTC::ContactPart &part : IPTC::contactParts())
        clearAll.insert(part.id, QString());
    EXPECT_EQ(IPTC::patch(withEmail, clearAll, false), packet(coreNs, QString()));
}

TEST(IptcPatch, LeavesTextWithoutDescriptionAloneAndIgnoresUnknownIds)
{
    const QString noDescription = QStringLiteral("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>");
    // With no rdf:Description there is no place for a property, so the text comes back unchanged.
    EXPECT_EQ(IPTC::patch(noDescription, change(QStringLiteral("City"), QStringLiteral("Lyon")), false), noDescription);
    const QString unclosed = rdfOpen + QStringLiteral("  <rdf:Description rdf:about=\"\">\n");
    // A description that is never closed offers no sure end to insert before, so the new value
    // must not appear anywhere.
    EXPECT_FALSE(IPTC::patch(unclosed, change(QStringLiteral("City"), QStringLiteral("Lyon")), false).contains(QStringLiteral("Lyon")));
    // Contact details are set through their parts. Text given for Contact Info itself changes
    // nothing.
    EXPECT_EQ(IPTC::patch(XMP::emptyPacket(), change(QStringLiteral("Contact Info"), QStringLiteral("x")), false), XMP::emptyPacket());
}

TEST(IptcPatch, EveryFieldRoundTrips)
{
    IPTC::Changes all;
    IPTC::Values expected;
    for (const IPTC::Field &field : IPTC::fields()) {
        // The contact field has no text of its own; its parts are added in the loop below.
        if (field.kind == IPTC::Kind::Contact)
            continue;
        // List values hold a comma, so they are split into two items when written and joined by a
        // comma and a space when read, which gives the same text back. The others hold an
        // ampersand, which tests escaping on the way in and unescaping on the way out.
        const QString value = field.isList() ? field.name + QStringLiteral(" one, two") : field.name + QStringLiteral(" & value");
        all.insert(field.id, value);
        expected.insert(field.id, value);
    }
    for (const IPTC::ContactPart &part : IPTC::contactParts()) {
        all.insert(part.id, part.name);
        expected.insert(part.id, part.name);
    }
    const QString patched = IPTC::patch(XMP::emptyPacket(), all, false);
    // Stops here with the whole packet printed, as comparing values read from broken XML would
    // tell little.
    ASSERT_TRUE(XMP::isWellFormed(patched)) << qPrintable(patched);
    EXPECT_EQ(IPTC::read(patched), expected);
    // Patching in values that are already there must reproduce the text exactly, so repeated saves
    // neither add copies nor shift the layout.
    EXPECT_EQ(IPTC::patch(patched, all, false), patched);
}
