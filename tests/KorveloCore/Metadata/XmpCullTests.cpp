/*
 * Checks how the rating, colour class and tag of a photo are read from XMP text and written back
 * to it. The same facts can stand in several places, such as xmp:Rating, xmp:Label, the separate
 * photomechanic properties and the combined Prefs, so the reading tests settle which one wins. The
 * writing tests then check that those places agree after a patch, and that the form of the
 * existing text is kept. Nearly everything works on strings in memory; only the last test touches
 * shared settings.
 */
#include "KorveloCore/Metadata/XMP.h"
#include "Platform/Settings/Defaults.h"
#include "tests/KorveloCore/Metadata/WithoutLabels.h"

#include <gtest/gtest.h>

namespace {

// Both declarations begin with a blank, since they are joined straight onto the attribute before
// them.
const QString xmpNs = QStringLiteral(" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"");
const QString pmNs = QStringLiteral(" xmlns:photomechanic=\"http://ns.camerabits.com/photomechanic/1.0/\"");

// Laid out over several indented lines, because the patch tests check which line breaks and
// indents remain. The body has to bring its own indent and newline.
QString packetWithAttributes(const QString &attributes, const QString &body = QString())
{
    return QStringLiteral("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
                          "  <rdf:Description rdf:about=\"\"")
        + attributes + QStringLiteral(">\n") + body + QStringLiteral("  </rdf:Description>\n </rdf:RDF>\n</x:xmpmeta>\n");
}

} // namespace

// Prefs reads as tag, class, rating and a last field: "1:2:4:000001" gives tagged and class 2,
// while its rating 4 yields to xmp:Rating 5. With xmp:Rating -1 the 2 from Prefs counts instead.
// One bad field discards Prefs as a whole: in "1:9:4:000001" class 9 is out of range, so neither
// the tag nor the rating 4 is taken.
TEST(XmpCull, ReadsWhatPhotoMechanicAndOthersWrote)
{
    struct Case
    {
        const char *name;
        QString attributes;
        // In the order rating, colour class, tagged.
        XMP::Fields expected;
    };
    const Case cases[] = {
        {"nothing", QString(), {}},
        {"separate properties", xmpNs + pmNs + QStringLiteral(" xmp:Rating=\"4\" photomechanic:ColorClass=\"3\" photomechanic:Tagged=\"TRUE\""), {4, 3, true}},
        {"Prefs with a usual rating", xmpNs + pmNs + QStringLiteral(" xmp:Rating=\"5\" photomechanic:Prefs=\"1:2:4:000001\""), {5, 2, true}},
        {"rejected rating alone", xmpNs + QStringLiteral(" xmp:Rating=\"-1\""), {-1, 0, false}},
        {"Prefs beat an unusual rating", xmpNs + pmNs + QStringLiteral(" xmp:Rating=\"-1\" photomechanic:Prefs=\"0:0:2:000001\""), {2, 0, false}},
        {"Prefs with a class out of range is ignored", pmNs + QStringLiteral(" photomechanic:Prefs=\"1:9:4:000001\""), {0, 0, false}},
        {"class out of range falls back to the label", xmpNs + pmNs + QStringLiteral(" photomechanic:ColorClass=\"9\" xmp:Label=\"purple\""), {0, 5, false}},
        {"blanks around the number", xmpNs + QStringLiteral(" xmp:Rating=\" 3 \""), {0, 0, false}},
        {"real number", xmpNs + QStringLiteral(" xmp:Rating=\"3.0\""), {3, 0, false}},
        {"real number with a fraction", xmpNs + QStringLiteral(" xmp:Rating=\"4.5\""), {4, 0, false}},
        {"point without digits", xmpNs + QStringLiteral(" xmp:Rating=\"3.\""), {0, 0, false}},
        {"exponent", xmpNs + QStringLiteral(" xmp:Rating=\"3e0\""), {0, 0, false}},
        {"leading plus", xmpNs + QStringLiteral(" xmp:Rating=\"+3\""), {3, 0, false}},
        {"Arabic-Indic digit", xmpNs + QStringLiteral(" xmp:Rating=\"\u0663\""), {0, 0, false}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(XMP::read(packetWithAttributes(c.attributes), ColorClasses::pm6Qel()), c.expected);
        // Label sync makes no difference in these cases. Even with it off, the label purple still
        // gives class 5 when the class number 9 is unusable.
        EXPECT_EQ(XMP::read(packetWithAttributes(c.attributes), withoutLabels()), c.expected);
    }
}

TEST(XmpCull, LabelSyncDecidesWhetherTheLabelCounts)
{
    // The two disagree on purpose: the label Green stands for class 3, the number says 1.
    const QString text = packetWithAttributes(xmpNs + pmNs + QStringLiteral(" photomechanic:ColorClass=\"1\" xmp:Label=\"Green\""));
    EXPECT_EQ(XMP::read(text, ColorClasses::pm6Qel()).colorClass, 3);
    EXPECT_EQ(XMP::read(text, withoutLabels()).colorClass, 1);
}

TEST(XmpCull, PatchWritesAllFieldsInAttributeForm)
{
    // Rating 3, class 2 and tagged become Prefs "1:2:3:001234"; the text passed in fills the last
    // field, as the packet has none yet.
    const QString patched = XMP::patch(XMP::emptyPacket(), {3, 2, true}, QStringLiteral("001234"), withoutLabels());
    EXPECT_TRUE(patched.contains(QStringLiteral(
        "  <rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmp:Rating=\"3\" "
        "xmlns:photomechanic=\"http://ns.camerabits.com/photomechanic/1.0/\" photomechanic:ColorClass=\"2\" "
        "photomechanic:Tagged=\"True\" photomechanic:Prefs=\"1:2:3:001234\"/>\n")))
        << qPrintable(patched);

    const QString labelled = XMP::patch(XMP::emptyPacket(), {3, 2, true}, QStringLiteral("001234"), ColorClasses::pm6Qel());
    EXPECT_TRUE(labelled.contains(QStringLiteral("xmp:Rating=\"3\" xmp:Label=\"Yellow\" xmlns:photomechanic=")));
    EXPECT_EQ(XMP::read(labelled, ColorClasses::pm6Qel()), XMP::Fields({3, 2, true}));

    // The last field of Prefs stays 001234 although 009999 is passed: the new text is used only
    // where no Prefs stood before.
    const QString cleared = XMP::patch(labelled, {0, 0, false}, QStringLiteral("009999"), ColorClasses::pm6Qel());
    // No rating and no class are written by leaving the attributes out, not as a zero or an empty
    // label.
    EXPECT_FALSE(cleared.contains(QStringLiteral("xmp:Rating")));
    EXPECT_FALSE(cleared.contains(QStringLiteral("xmp:Label")));
    // The xmp declaration stays even though its last attribute here is gone.
    EXPECT_TRUE(cleared.contains(QStringLiteral("rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmlns:photomechanic=")));
    EXPECT_TRUE(cleared.contains(QStringLiteral("photomechanic:Prefs=\"0:0:0:001234\"")));
}

TEST(XmpCull, PatchKeepsTheFormAndFrameFound)
{
    // The rating stands as an element and Prefs as an attribute, so one patch has to deal with
    // both forms.
    const QString element = packetWithAttributes(xmpNs + pmNs + QStringLiteral(" photomechanic:Prefs=\"0:0:0:000042\""),
                                                 QStringLiteral("   <xmp:Rating>2</xmp:Rating>\n"));
    const QString rated = XMP::patch(element, {4, 0, false}, QStringLiteral("001234"), withoutLabels());
    // The new rating goes into the element found; no xmp:Rating attribute is expected beside it.
    EXPECT_TRUE(rated.contains(QStringLiteral(">\n   <xmp:Rating>4</xmp:Rating>\n  </rdf:Description>")));
    EXPECT_TRUE(rated.contains(QStringLiteral("photomechanic:Prefs=\"0:0:4:000042\"")));

    const QString unrated = XMP::patch(element, {0, 0, false}, QStringLiteral("001234"), withoutLabels());
    // The element goes together with its indent and newline, so no blank line is left before the
    // closing tag.
    EXPECT_TRUE(unrated.contains(QStringLiteral("photomechanic:Tagged=\"False\">\n  </rdf:Description>"))) << qPrintable(unrated);
    EXPECT_TRUE(unrated.contains(QStringLiteral("photomechanic:Prefs=\"0:0:0:000042\"")));
}

TEST(XmpCull, TagLockAndCameraRating)
{
    const ColorClasses classes = withoutLabels();
    const QString tagged = XMP::withTagged(XMP::emptyPacket(), classes);
    EXPECT_EQ(XMP::read(tagged, classes), XMP::Fields({0, 0, true}));
    EXPECT_TRUE(tagged.contains(QStringLiteral("Prefs=\"1:0:0:000000\"")));
    // Tagging twice gives the identical text, so a caller can see that nothing changed.
    EXPECT_EQ(XMP::withTagged(tagged, classes), tagged);

    const QString stars = XMP::withCameraRating(XMP::emptyPacket(), 4, classes);
    EXPECT_EQ(XMP::read(stars, classes).rating, 4);
    // A rating already there wins over the camera's: 4 stays when 2 is offered.
    EXPECT_EQ(XMP::withCameraRating(stars, 2, classes), stars);
    // 6 is beyond the five stars, so the packet comes back as it was.
    EXPECT_EQ(XMP::withCameraRating(XMP::emptyPacket(), 6, classes), XMP::emptyPacket());

    EXPECT_FALSE(XMP::isLocked(XMP::emptyPacket()));
    const QString locked = XMP::withLocked(XMP::emptyPacket());
    EXPECT_TRUE(XMP::isLocked(locked));
    // The namespace is declared along with the attribute, as the empty packet does not bind the
    // prefix.
    EXPECT_TRUE(locked.contains(QStringLiteral("xmlns:korvelo=\"http://ns.korvelo.app/1.0/\" korvelo:Locked=\"True\"")));
    EXPECT_TRUE(XMP::isWellFormed(locked));
}

TEST(XmpSettings, CaptionSignedOriginalsIsOffUnlessOn)
{
    Defaults &defaults = Defaults::standard();
    const QString key = QStringLiteral("captionSignedOriginals");
    // The settings object is shared, so a value left there earlier would decide the first check.
    // The key is removed again at the end, which is reached even when an EXPECT fails.
    defaults.remove(key);
    EXPECT_FALSE(XMP::captionSignedOriginals());
    defaults.setValue(key, QStringLiteral("yes"));
    // The text "yes" does not count as on; the boolean true does.
    EXPECT_FALSE(XMP::captionSignedOriginals());
    defaults.setValue(key, true);
    EXPECT_TRUE(XMP::captionSignedOriginals());
    defaults.remove(key);
}
