/*
 * Covers how Crop turns XMP text into a crop and back: Crop::read yields a crop or nothing, and
 * Crop::patch writes one into the text or takes it out. Each test wraps an attribute string in the
 * same small packet, so only the settings under test vary. Patched text is checked by substring,
 * and in places goes through Crop::read, or a second patch, to show that the two sides agree.
 */
#include "KorveloCore/Photos/Crop.h"

#include "KorveloCore/Metadata/XMP.h"

#include <gtest/gtest.h>

namespace {

// The description is self-closing and holds the packet's one "/>", so a test can replace that to
// give it child elements. Passing `{}` gives a packet without settings.
QString packet(const QString &attributes)
{
    return QStringLiteral("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                          "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\" "
                          "xmlns:crs=\"http://ns.adobe.com/camera-raw-settings/1.0/\" %1/></rdf:RDF></x:xmpmeta>")
        .arg(attributes);
}

const QString edges = QStringLiteral("crs:CropTop=\"0.1\" crs:CropLeft=\"0.2\" crs:CropBottom=\"0.9\" crs:CropRight=\"0.8\"");

} // namespace

TEST(CropXmp, Reading)
{
    const struct
    {
        const char *name;
        QString text;
        // `std::nullopt` stands for no crop at all. Three usable edges are not enough, and the
        // full frame with an angle of 0.0005 also counts as none, while an unreadable angle only
        // falls back to 0.
        std::optional<Crop> expected;
    } rows[] = {
        {"edges and angle", packet(edges + " crs:CropAngle=\"1.5\" crs:HasCrop=\"True\""), Crop{0.1, 0.2, 0.9, 0.8, 1.5}},
        {"no angle", packet(edges), Crop{0.1, 0.2, 0.9, 0.8, 0}},
        {"unreadable angle", packet(edges + " crs:CropAngle=\"tilted\""), Crop{0.1, 0.2, 0.9, 0.8, 0}},
        {"HasCrop false", packet(edges + " crs:HasCrop=\"False\""), std::nullopt},
        {"applied by another program", packet(edges + " crs:AlreadyApplied=\"True\""), std::nullopt},
        {"applied, but ours", packet(edges + " crs:AlreadyApplied=\"true\" korvelo:Crop=\"TRUE\""),
         Crop{0.1, 0.2, 0.9, 0.8, 0}},
        {"full", packet("crs:CropTop=\"0\" crs:CropLeft=\"0\" crs:CropBottom=\"1\" crs:CropRight=\"1\" crs:CropAngle=\"0.0005\""),
         std::nullopt},
        {"three edges", packet("crs:CropTop=\"0.1\" crs:CropLeft=\"0.2\" crs:CropBottom=\"0.9\""), std::nullopt},
        {"an edge not a number", packet("crs:CropTop=\"top\" crs:CropLeft=\"0.2\" crs:CropBottom=\"0.9\" crs:CropRight=\"0.8\""),
         std::nullopt},
        {"an edge not finite", packet("crs:CropTop=\"nan\" crs:CropLeft=\"0.2\" crs:CropBottom=\"0.9\" crs:CropRight=\"0.8\""),
         std::nullopt},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Crop::read(row.text), row.expected);
    }
}

TEST(CropXmp, WritingACrop)
{
    const QString written = Crop::patch(packet({}), Crop{0.1, 0.2, 0.9, 0.8, 1.5});
    // Edges are written with six decimals and the angle with four, so 0.1 becomes 0.100000 and 1.5
    // becomes 1.5000.
    for (const char *expected : {"crs:CropTop=\"0.100000\"", "crs:CropLeft=\"0.200000\"", "crs:CropBottom=\"0.900000\"",
                                 "crs:CropRight=\"0.800000\"", "crs:CropAngle=\"1.5000\"", "crs:HasCrop=\"True\"",
                                 "korvelo:Crop=\"True\"", "crs:AlreadyApplied=\"False\""}) {
        SCOPED_TRACE(expected);
        EXPECT_TRUE(written.contains(QLatin1String(expected)));
    }
    EXPECT_TRUE(XMP::isWellFormed(written));
    EXPECT_EQ(Crop::read(written), (Crop{0.1, 0.2, 0.9, 0.8, 1.5}));
}

TEST(CropXmp, AlreadyAppliedFollowsTheOtherSettings)
{
    const Crop crop{0.1, 0.2, 0.9, 0.8, 0};
    // Another develop setting: its meaning is left alone.
    const QString developed = Crop::patch(packet("crs:Exposure2012=\"+0.50\""), crop);
    EXPECT_FALSE(developed.contains("AlreadyApplied"));
    EXPECT_TRUE(Crop::hasOtherDevelopSettings(developed));
    // An element form counts too.
    EXPECT_TRUE(Crop::hasOtherDevelopSettings(packet({}).replace("/>", "><crs:Tint>3</crs:Tint></rdf:Description>")));

    const QString cropOnly = packet("crs:Version=\"15.0\" crs:CropConstrainToWarp=\"0\"");
    // The version and the crop's own settings do not count as other develop settings, so here the
    // patch may write AlreadyApplied.
    EXPECT_FALSE(Crop::hasOtherDevelopSettings(cropOnly));
    EXPECT_TRUE(Crop::patch(cropOnly, crop).contains("crs:AlreadyApplied=\"False\""));

    // An AlreadyApplied that is already there is no other setting either: its True is replaced by
    // False.
    const QString applied = Crop::patch(packet("crs:AlreadyApplied=\"True\""), crop);
    EXPECT_TRUE(applied.contains("crs:AlreadyApplied=\"False\""));
}

TEST(CropXmp, RemovingACrop)
{
    const QString withCrop = Crop::patch(packet({}), Crop{0.1, 0.2, 0.9, 0.8, 2});
    const QString removed = Crop::patch(withCrop, std::nullopt);
    EXPECT_FALSE(removed.contains("CropTop"));
    EXPECT_FALSE(removed.contains("CropAngle"));
    EXPECT_FALSE(removed.contains("korvelo:Crop="));
    // The first patch wrote HasCrop as True, so removal turns it to False instead of dropping it.
    EXPECT_TRUE(removed.contains("crs:HasCrop=\"False\""));
    EXPECT_TRUE(removed.contains("crs:AlreadyApplied=\"False\""));
    EXPECT_FALSE(Crop::read(removed));

    // Without HasCrop, removing does not add one.
    const QString bare = Crop::patch(packet(edges), std::nullopt);
    // This packet had edges but no flag. The wider check on "Crop" shows that the edges went too.
    EXPECT_FALSE(bare.contains("HasCrop"));
    EXPECT_FALSE(bare.contains("Crop"));
}
