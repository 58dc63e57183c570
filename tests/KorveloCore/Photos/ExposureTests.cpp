/*
 * Checks how exposure values turn into display texts and how they are read from real files. The
 * text tests build the values by hand and cover rounding and absent fields. The reading tests use
 * sample camera files and a small JPEG whose tags are changed step by step, so their order
 * matters: each step adds to the tags left by the one before.
 */
#include "KorveloCore/Photos/Exposure.h"

#include "tests/support/ImageFiles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A null pointer in a text column means that no text is expected for that value.
struct TextRow
{
    const char *name;
    Exposure exposure;
    const char *shutter, *aperture, *iso, *focal;
};

Exposure isoOnly(qint64 iso)
{
    Exposure exposure;
    exposure.iso = iso;
    return exposure;
}

// Keeps "no text" apart from an empty text, which would be a different result.
std::optional<QString> expected(const char *text)
{
    return text ? std::optional<QString>(QString::fromUtf8(text)) : std::nullopt;
}

} // namespace

TEST(Exposure, DisplayTexts)
{
    // Exactly 0.3 and 1/3 both read "0.3 s", while 0.25 becomes a fraction. Apertures round to one
    // decimal and lose a trailing zero: 7.96 gives "f/8" and 1.25 gives "f/1.3". ISO 0 is still
    // shown, but a shutter, aperture or focal length of zero or less gives no text.
    const TextRow rows[] = {
        {"exactly 0.3 s", {0.3, 2.8, 400, 50, {}}, "0.3 s", "f/2.8", "ISO 400", "50 mm"},
        {"a third of a second", {1.0 / 3, 5.6, 0, 24.5, {}}, "0.3 s", "f/5.6", "ISO 0", "24.5 mm"},
        {"a quarter", {0.25, 7.96, {}, 0, {}}, "1/4 s", "f/8", nullptr, nullptr},
        {"fast", {1.0 / 3200, 1.25, 100, -3, {}}, "1/3200 s", "f/1.3", "ISO 100", nullptr},
        {"long", {2, 11, {}, 85, {}}, "2 s", "f/11", nullptr, "85 mm"},
        {"one and a third", {1.3, {}, {}, {}, {}}, "1.3 s", nullptr, nullptr, nullptr},
        {"zero and negative", {0, 0, {}, {}, {}}, nullptr, nullptr, nullptr, nullptr},
        {"negative shutter", {-1, {}, {}, {}, {}}, nullptr, nullptr, nullptr, nullptr},
    };
    for (const TextRow &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.exposure.shutterText(), expected(row.shutter));
        EXPECT_EQ(row.exposure.apertureText(), expected(row.aperture));
        EXPECT_EQ(row.exposure.isoText(), expected(row.iso));
        EXPECT_EQ(row.exposure.focalText(), expected(row.focal));
    }
}

TEST(Exposure, LineJoinsPresentTextsWithFourSpaces)
{
    EXPECT_EQ(Exposure({1.0 / 250, 2.8, 400, 50, QStringLiteral("X-T4")}).text(),
              QStringLiteral("1/250 s    f/2.8    ISO 400    50 mm    X-T4"));
    // Absent values leave no gap: the separator stands only between texts that exist.
    EXPECT_EQ(isoOnly(100).text(), QStringLiteral("ISO 100"));
    EXPECT_EQ(Exposure().text(), QString());
}

TEST(Exposure, ReadsCameraFiles)
{
    const auto canon = Exposure::read(ImageFiles::sample("CanonRaw.cr3"));
    ASSERT_TRUE(canon);
    // 0.0125 s is 1/80 s, the form the text below shows.
    EXPECT_EQ(*canon, Exposure({0.0125, 3.5, 12800, 15, QStringLiteral("Canon EOS M50")}));
    EXPECT_EQ(canon->text(), QStringLiteral("1/80 s    f/3.5    ISO 12800    15 mm    Canon EOS M50"));

    // Trailing blanks in the model are the camera's padding, not part of its name.
    const auto fuji = Exposure::read(ImageFiles::sample("FujiFilm.raf"));
    ASSERT_TRUE(fuji);
    EXPECT_EQ(fuji->camera, QStringLiteral("FinePix S5Pro"));
}

TEST(Exposure, NeedsAnExifDirectory)
{
    QTemporaryDir dir;
    const QString plain = ImageFiles::writeJpeg(dir.filePath("plain.jpg"), QSize(64, 48));
    EXPECT_FALSE(Exposure::read(plain));

    // A model in IFD0 alone does not make an Exif directory.
    ASSERT_TRUE(ImageFiles::exiv2Modify(plain, {"set Exif.Image.Model Camera"}));
    EXPECT_FALSE(Exposure::read(plain));

    // The ISO tag brings the Exif directory into being. A model of blanks alone is trimmed to
    // nothing and counts as absent, so the result equals one with just an ISO.
    ASSERT_TRUE(ImageFiles::exiv2Modify(plain, {"set Exif.Image.Model Ascii \"   \"", "set Exif.Photo.ISOSpeedRatings 200"}));
    const auto spaces = Exposure::read(plain);
    ASSERT_TRUE(spaces);
    EXPECT_EQ(*spaces, isoOnly(200));

    // A missing file and one that is no picture give no value instead of throwing.
    EXPECT_FALSE(Exposure::read(dir.filePath("missing.jpg")));
    EXPECT_FALSE(Exposure::read(ImageFiles::sample("README.md")));
}
