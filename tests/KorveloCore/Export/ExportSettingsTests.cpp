/*
 * Checks the arithmetic and the JSON forms behind an export: the output size for each kind of
 * scaling, the settings with their older switches, the watermark, and the social sizes with the
 * frame they cut from a picture. Settings decode leniently, with a bad field falling back by
 * itself, while a watermark or a frame placement is refused as a whole. Most tests work on plain
 * values in tables of named rows. The list of saved social sizes goes through the shared settings
 * store, and its test removes the key when done.
 */
#include "KorveloCore/Export/ExportSettings.h"

#include "Platform/Settings/Defaults.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Scaling = ExportSettings::Scaling;

// Text that is not valid JSON gives an empty object and so the default settings. A typing mistake
// in a row would therefore test the defaults without any error.
ExportSettings decoded(const char *json)
{
    return ExportSettings::fromJson(QJsonDocument::fromJson(json).object());
}

// Fields not adjusted keep their defaults, and the size rows rely on them: a fit box of 2048, a
// short edge of 1365, 12 megapixels and no enlarging.
ExportSettings sized(Scaling scaling, const std::function<void(ExportSettings &)> &adjust = {})
{
    ExportSettings settings;
    settings.scaling = scaling;
    if (adjust)
        adjust(settings);
    return settings;
}

} // namespace

TEST(ExportSettings, SizingRulesGiveTheOutputSize)
{
    const QSizeF camera(6000, 4000);
    // One factor scales both sides, which are then rounded to whole pixels. Fitting 6000 by 4000
    // into 2048 gives 2048 / 6000 = 0.3413 and a height of 1365.3, so 1365. Twelve megapixels out
    // of 24 give the square root of 0.5, about 0.7071, and so 4243 by 2828. A percentage of 0.01
    // would be a factor of 0.0001 and is raised to the floor of 0.001, hence 6 by 4. A picture
    // without width, or a social scaling without a size, keeps its size.
    const struct
    {
        const char *name;
        ExportSettings settings;
        QSizeF size;
        QSizeF output;
    } rows[] = {
        {"fit 2048", sized(Scaling::Fit), camera, {2048, 1365}},
        {"short edge 1365", sized(Scaling::ShortEdge), camera, {2048, 1365}},
        {"custom 2048 by 1365", sized(Scaling::Custom), camera, {2048, 1365}},
        {"percent 50", sized(Scaling::Percent, [](auto &s) { s.percent = 50; }), camera, {3000, 2000}},
        {"12 megapixels", sized(Scaling::Megapixels), camera, {4243, 2828}},
        {"small photo kept", sized(Scaling::Fit), {1000, 800}, {1000, 800}},
        {"small photo enlarged", sized(Scaling::Fit, [](auto &s) { s.dontEnlarge = false; }), {1000, 800}, {2048, 1638}},
        {"percent below the floor", sized(Scaling::Percent, [](auto &s) { s.percent = 0.01; }), camera, {6, 4}},
        {"no width", sized(Scaling::Fit), {0, 4000}, {0, 4000}},
        {"social without a size", sized(Scaling::Social, [](auto &s) { s.dontEnlarge = false; }), {100, 80}, {100, 80}},
        {"social 1080 wide", sized(Scaling::Social, [](auto &s) { s.social = SocialSize{"Feed", 1080, 1350}; }),
         {3200, 4000}, {1080, 1350}},
        {"none", sized(Scaling::None), camera, camera},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.settings.outputSize(row.size), row.output);
    }
    // The factor itself is not rounded, so it is compared here apart from the pixel sizes.
    EXPECT_DOUBLE_EQ(sized(Scaling::Megapixels).scale(camera), std::sqrt(12'000'000.0 / 24'000'000.0));
    EXPECT_DOUBLE_EQ(sized(Scaling::Percent, [](auto &s) { s.percent = 0.01; }).scale(camera), 0.001);
}

// The export window accepts any number, and the square root of a negative pixel count is
// NaN, which no comparison with the floor catches.
TEST(ExportSettings, AFactorThatIsNoNumberCountsAsTheFloor)
{
    const QSizeF camera(6000, 4000);
    const struct
    {
        const char *name;
        ExportSettings settings;
    } rows[] = {
        {"negative megapixels", sized(Scaling::Megapixels, [](auto &s) { s.megapixels = -12; })},
        {"megapixels NaN", sized(Scaling::Megapixels, [](auto &s) { s.megapixels = std::nan(""); })},
        {"endless percent", sized(Scaling::Percent, [](auto &s) {
             // Enlarging is allowed in this row so that the limit at the original size cannot hide
             // the infinite factor.
             s.percent = INFINITY;
             s.dontEnlarge = false;
         })},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.settings.scale(camera), 0.001);
        EXPECT_EQ(row.settings.outputSize(camera), QSizeF(6, 4));
    }
}

TEST(ExportSettings, DecodingForgivesFieldByField)
{
    // The older "sharpen" switch carries no details, so turning it on must give the default
    // sharpening, which this object holds for comparison.
    ExportSettings screen;
    screen.sharpening = ExportSettings::Sharpening{};
    // The rows follow two rules. A value of the wrong type or with an unknown text falls back by
    // itself, so a watermark without its margin is dropped while the quality of 0.5 beside it
    // stays. An older key counts just when its newer one is absent, and null is not absent:
    // "sharpening": null switches sharpening off although "sharpen" is true.
    const struct
    {
        const char *name;
        const char *json;
        // A condition instead of a whole expected object, so that a row states just the field it
        // is about.
        std::function<bool(const ExportSettings &)> holds;
    } rows[] = {
        {"empty object", "{}", [](const ExportSettings &s) { return s == ExportSettings(); }},
        {"unknown format", R"({"format": "PNG"})", [](const ExportSettings &s) { return s.format == ExportSettings::Format::Jpeg; }},
        {"quality as text", R"({"quality": "high"})", [](const ExportSettings &s) { return s.quality == 0.92; }},
        {"case name, not raw value", R"({"scaling": "fit"})", [](const ExportSettings &s) { return s.scaling == Scaling::None; }},
        {"raw value", R"({"scaling": "To fit box"})", [](const ExportSettings &s) { return s.scaling == Scaling::Fit; }},
        {"older sRGB switch off", R"({"convertToSRGB": false})",
         [](const ExportSettings &s) { return s.colorSpace == ExportSettings::ColorSpace::Original; }},
        {"colour space over the older switch", R"({"convertToSRGB": false, "colorSpace": "Display P3"})",
         [](const ExportSettings &s) { return s.colorSpace == ExportSettings::ColorSpace::DisplayP3; }},
        {"older sharpen", R"({"sharpen": true})", [=](const ExportSettings &s) { return s.sharpening == screen.sharpening; }},
        {"null sharpening silences sharpen", R"({"sharpen": true, "sharpening": null})",
         [](const ExportSettings &s) { return !s.sharpening; }},
        {"sharpening with an unknown amount", R"({"sharpening": {"media": "Screen", "amount": "Max"}})",
         [](const ExportSettings &s) { return !s.sharpening; }},
        {"older preserveEXIF off", R"({"preserveEXIF": false})",
         [](const ExportSettings &s) { return s.metadata == ExportSettings::MetadataSet::AllExceptCamera; }},
        {"metadata over preserveEXIF", R"({"preserveEXIF": false, "metadata": "None"})",
         [](const ExportSettings &s) { return s.metadata == ExportSettings::MetadataSet::None; }},
        {"watermark without margin", R"({"watermark": {"text": "x", "fontName": "F", "textSize": 3, "textOpacity": 1,
            "textWhite": true, "logoSize": 15, "logoOpacity": 1, "position": 8}, "quality": 0.5})",
         [](const ExportSettings &s) { return !s.watermark && s.quality == 0.5; }},
        {"limit as text", R"({"limitMB": "2"})", [](const ExportSettings &s) { return !s.limitMB; }},
        {"social size", R"({"social": {"name": "Feed", "width": 1080, "height": 1350}})",
         [](const ExportSettings &s) { return s.social == SocialSize{"Feed", 1080, 1350}; }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(row.holds(decoded(row.json)));
    }
}

TEST(ExportSettings, DefaultsEncodeAsEighteenKeysAndReadBack)
{
    // The limit, sharpening, watermark and social size are unset by default and write no key, so
    // they are missing from this list. The texts here are the stored form, and changing one would
    // make existing settings fall back to the default for that field.
    const QJsonObject json = ExportSettings().toJson();
    const QJsonObject expected = QJsonDocument::fromJson(R"json({"format": "JPEG", "quality": 0.92, "applyCrop": true,
        "scaling": "No scaling", "fitBox": 2048, "shortEdge": 1365, "percent": 100, "customWidth": 2048,
        "customHeight": 1365, "megapixels": 12, "dontEnlarge": true, "resolution": 300,
        "colorSpace": "sRGB (web, phones, labs)", "metadata": "All metadata", "removeLocation": false,
        "rawSource": "Use embedded preview", "preferJPEGOfPair": true, "contentCredentials": false})json")
                                     .object();
    EXPECT_EQ(json, expected);
    EXPECT_EQ(json.size(), 18);
    EXPECT_EQ(ExportSettings::fromJson(json), ExportSettings());

    // Sets the fields that the default object leaves out, since the comparison above says nothing
    // about them.
    ExportSettings full;
    full.limitMB = 2;
    full.sharpening = ExportSettings::Sharpening{ExportSettings::Sharpening::Media::Glossy, ExportSettings::Sharpening::Amount::High};
    full.watermark = Watermark{};
    full.watermark->logoPath = QStringLiteral("/logo.png");
    full.social = SocialSize{"Story", 1080, 1920};
    EXPECT_EQ(ExportSettings::fromJson(full.toJson()), full);
}

TEST(ExportSettings, OlderSwitchesKeepWhatWasChosen)
{
    ExportSettings settings;
    settings.sharpening = ExportSettings::Sharpening{ExportSettings::Sharpening::Media::Glossy, ExportSettings::Sharpening::Amount::High};
    // Switching on what is already on must keep the chosen Glossy and High instead of putting the
    // default sharpening in their place. The second call checks that repeating it changes nothing.
    settings.setSharpen(true);
    settings.setSharpen(true);
    EXPECT_EQ(settings.sharpening->media, ExportSettings::Sharpening::Media::Glossy);
    // Display P3 is a conversion too, though not to sRGB, and switching the older conversion off
    // drops it to the original colours.
    settings.colorSpace = ExportSettings::ColorSpace::DisplayP3;
    settings.setConvertToSRGB(false);
    EXPECT_EQ(settings.colorSpace, ExportSettings::ColorSpace::Original);
    EXPECT_EQ(ExportSettings::label(Scaling::Custom), QStringLiteral("Width × height"));
}

TEST(Watermark, EncodesNineKeysAndDecodesStrictly)
{
    // Nine keys without a logo path, which is written when there is one. The position is stored as
    // a number, and the default, 8, is also the highest accepted.
    const QJsonObject json = Watermark().toJson();
    EXPECT_EQ(json.size(), 9);
    EXPECT_FALSE(json.contains(QStringLiteral("logoPath")));
    EXPECT_EQ(json.value(QStringLiteral("position")).toInt(), 8);
    EXPECT_EQ(Watermark::fromJson(json), Watermark());

    // Changes one key of an otherwise valid watermark, so that a refusal can come from that key
    // alone.
    const auto with = [&](const char *key, const QJsonValue &value) {
        QJsonObject changed = json;
        changed.insert(QLatin1String(key), value);
        return Watermark::fromJson(changed);
    };
    QJsonObject noMargin = json;
    noMargin.remove(QStringLiteral("margin"));
    EXPECT_FALSE(Watermark::fromJson(noMargin));
    EXPECT_FALSE(with("position", 9));
    EXPECT_FALSE(with("position", QStringLiteral("Top left")));
    EXPECT_FALSE(with("position", 2.5));
    // A null path means no logo and does not refuse the watermark. The assertion stops the test
    // here if it does, because the next line reads through the result.
    ASSERT_TRUE(with("logoPath", QJsonValue::Null));
    EXPECT_FALSE(with("logoPath", QJsonValue::Null)->logoPath);

    // A path that is present but empty is not the same as no path, and comparing must keep the two
    // apart.
    Watermark emptyLogo;
    emptyLogo.logoPath = QString();
    EXPECT_NE(emptyLogo, Watermark());
    EXPECT_EQ(Watermark::label(Watermark::Position::BottomLeft), QStringLiteral("Bottom left"));
}

TEST(SocialSize, FramesFollowThePlacement)
{
    const SocialSize feed{"Instagram Feed 4:5", 1080, 1350};
    const SocialSize square{"Square", 1080, 1080};
    // The frame is the largest one of the size's ratio that fits the picture, divided by the zoom;
    // x and y then share out the room left over. Feed has a ratio of 0.8, so 6000 by 4000 gives
    // 3200 by 4000 with 2800 to spare, and the centre starts at 1400. At zoom 2 it is 1600 by
    // 2000, and y = 1 puts it at 2000. Zoom is held between 1 and 4, x between 0 and 1, so x = 7
    // acts as 1 and starts at 2800.
    const struct
    {
        const char *name;
        SocialSize size;
        QSizeF picture;
        FramePlacement placement;
        QRectF frame;
    } rows[] = {
        {"feed centred", feed, {6000, 4000}, FramePlacement::centre(), {1400, 0, 3200, 4000}},
        {"feed left bottom zoomed", feed, {6000, 4000}, {0, 1, 2}, {0, 2000, 1600, 2000}},
        {"square on upright", square, {4000, 6000}, FramePlacement::centre(), {0, 1000, 4000, 4000}},
        {"zoom below 1", feed, {6000, 4000}, {0.5, 0.5, 0.5}, {1400, 0, 3200, 4000}},
        {"zoom above 4", feed, {6000, 4000}, {0, 0, 10}, {0, 0, 800, 1000}},
        {"x far left", feed, {6000, 4000}, {-3, 0.5, 1}, {0, 0, 3200, 4000}},
        {"x far right", feed, {6000, 4000}, {7, 0.5, 1}, {2800, 0, 3200, 4000}},
        {"no width", feed, {0, 4000}, FramePlacement::centre(), {}},
        {"NaN height", feed, {6000, std::nan("")}, FramePlacement::centre(), {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.size.frame(row.picture, row.placement), row.frame);
    }
    EXPECT_EQ(feed.label(), QStringLiteral("Instagram Feed 4:5 (1080 × 1350)"));
    // A width of 0 counts as 1, which keeps the ratio above zero.
    EXPECT_DOUBLE_EQ((SocialSize{"Odd", 0, 1350}).ratio(), 1.0 / 1350);
}

TEST(SocialSize, SavedListKeepsTheUsableEntries)
{
    // Entries with a blank name or a side of 0 are left out and the good ones keep their order.
    // When none is left, or the stored value is no array, the standard sizes take their place, so
    // the list is not empty in any row.
    const struct
    {
        const char *name;
        // No value means that the key is removed before reading, which differs from storing empty
        // bytes.
        std::optional<QByteArray> stored;
        QList<SocialSize> saved;
    } rows[] = {
        {"nothing stored", std::nullopt, SocialSize::standard()},
        {"all unusable", R"([{"name": " ", "width": 10, "height": 10}, {"name": "A", "width": 0, "height": 5}])",
         SocialSize::standard()},
        {"one unusable among good", R"([{"name": "A", "width": 10, "height": 20}, {"name": "", "width": 1, "height": 1},
            {"name": "B", "width": 30, "height": 40}])",
         {{"A", 10, 20}, {"B", 30, 40}}},
        {"an entry without height", R"([{"name": "A", "width": 10}])", SocialSize::standard()},
        {"not an array", R"({"name": "A"})", SocialSize::standard()},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        if (row.stored)
            Defaults::standard().setValue(SocialSize::defaultsKey, *row.stored);
        else
            Defaults::standard().remove(SocialSize::defaultsKey);
        EXPECT_EQ(SocialSize::saved(), row.saved);
    }
    // Two sizes may share a name, and looking it up gives the first one.
    SocialSize::setSaved({{"Twin", 1, 2}, {"Twin", 3, 4}});
    EXPECT_EQ(SocialSize::current(QStringLiteral("Twin")), (SocialSize{"Twin", 1, 2}));
    EXPECT_FALSE(SocialSize::current(QStringLiteral("None such")));
    // No cleaning object is used in this test, so the key is removed by hand. Sizes left behind
    // would reach other tests that read the saved list.
    Defaults::standard().remove(SocialSize::defaultsKey);
}

TEST(FramePlacement, DecodesOnlyWithAllThreeNumbers)
{
    // The zoom is missing, and no default is put in its place.
    EXPECT_FALSE(FramePlacement::fromJson(QJsonDocument::fromJson(R"({"x": 0.5, "y": 0.5})").object()));
    const std::optional<FramePlacement> nine = FramePlacement::fromJson(QJsonDocument::fromJson(R"({"x": 0, "y": 1, "zoom": 9})").object());
    ASSERT_TRUE(nine);
    // Decoding keeps the number as stored. The limit of 4 is applied when a frame is computed, as
    // the row with zoom 10 above shows.
    EXPECT_EQ(nine->zoom, 9);
}
