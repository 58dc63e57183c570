/*
 * Checks colour conversion against Qt's own, and the reading of a profile's description. Each
 * conversion row fills a picture with one colour, sends it through ColorProfiles::converted, and
 * compares a pixel with what QImage::convertedToColorSpace makes of the same colour. Format, size
 * and colour space tag of the result are checked as well, since a right colour under a wrong tag
 * would still be shown wrongly. Unusable pictures must give nothing, and unusable profiles an
 * empty description.
 */
#include "KorveloCore/Imaging/ColorProfiles.h"
#include "tests/support/ImageFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace {

using ImageFiles::filled;

// Two levels of difference are allowed for each channel, as two colour engines may round
// differently. Alpha is not compared.
void expectNear(QRgb actual, QRgb expected)
{
    EXPECT_LE(std::abs(qRed(actual) - qRed(expected)), 2) << qRed(actual) << " vs " << qRed(expected);
    EXPECT_LE(std::abs(qGreen(actual) - qGreen(expected)), 2) << qGreen(actual) << " vs " << qGreen(expected);
    EXPECT_LE(std::abs(qBlue(actual) - qBlue(expected)), 2) << qBlue(actual) << " vs " << qBlue(expected);
}

struct ConversionRow
{
    const char *name;
    QColor color;
    QImage::Format format;
    std::optional<QColorSpace::NamedColorSpace> from; // none: untagged
    QColorSpace::NamedColorSpace to;
};

const ConversionRow conversions[] = {
    {"adobe-rgb-to-srgb", QColor(200, 100, 50), QImage::Format_RGB32, QColorSpace::AdobeRgb, QColorSpace::SRgb},
    {"srgb-to-display-p3", QColor(30, 180, 90), QImage::Format_RGB32, QColorSpace::SRgb, QColorSpace::DisplayP3},
    {"untagged-is-srgb", QColor(30, 180, 90), QImage::Format_RGB32, std::nullopt, QColorSpace::DisplayP3},
    // Three bytes a pixel: converted to the transform's layout first, never read past the rows.
    {"packed-rgb-layout", QColor(200, 100, 50), QImage::Format_RGB888, QColorSpace::AdobeRgb, QColorSpace::SRgb},
};

} // namespace

TEST(ColorProfiles, ConvertsIntoTheGivenSpace)
{
    for (const ConversionRow &row : conversions) {
        SCOPED_TRACE(row.name);
        // A default QColorSpace is invalid, which leaves the picture untagged.
        const QImage picture = filled(row.color, row.format, row.from ? QColorSpace(*row.from) : QColorSpace());
        const auto result = ColorProfiles::converted(picture, QColorSpace(row.to));
        ASSERT_TRUE(result);
        EXPECT_EQ(result->format(), QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(result->size(), picture.size());
        EXPECT_EQ(result->colorSpace(), QColorSpace(row.to));
        // The reference is always a tagged RGB32 picture. For the untagged row it is tagged sRGB,
        // so that row passes only if a missing tag is read as sRGB.
        const QImage tagged = filled(row.color, QImage::Format_RGB32, QColorSpace(row.from.value_or(QColorSpace::SRgb)));
        const QRgb expected = tagged.convertedToColorSpace(QColorSpace(row.to)).pixel(7, 3);
        expectNear(result->pixel(7, 3), expected);
        // Guards against a result that was merely given a new tag while its pixels stayed as they
        // were.
        EXPECT_NE(result->pixel(7, 3), tagged.pixel(7, 3));
    }
}

TEST(ColorProfiles, AnInvalidTargetIsSRGBAndAlphaIsCopied)
{
    const QImage picture = filled(QColor(200, 100, 50, 128), QImage::Format_ARGB32, QColorSpace(QColorSpace::AdobeRgb));
    const auto result = ColorProfiles::converted(picture, QColorSpace());
    ASSERT_TRUE(result);
    EXPECT_EQ(result->colorSpace(), QColorSpace(QColorSpace::SRgb));
    // The result is premultiplied, so the source is brought into the same layout before its alpha
    // is compared. Alpha must match exactly, with no tolerance as for the colours.
    EXPECT_EQ(qAlpha(result->pixel(0, 0)), qAlpha(picture.convertToFormat(QImage::Format_ARGB32_Premultiplied).pixel(0, 0)));
}

TEST(ColorProfiles, NullPicturesGiveNothing)
{
    EXPECT_FALSE(ColorProfiles::converted(QImage(), QColorSpace(QColorSpace::SRgb)));
}

TEST(ColorProfiles, Descriptions)
{
    // Qt writes this profile itself, so the test needs no profile file.
    const QByteArray srgb = QColorSpace(QColorSpace::SRgb).iccProfile();
    const struct
    {
        const char *name;
        QByteArray icc;
        QString description;
    } rows[] = {
        {"written-by-qt", srgb, QStringLiteral("sRGB")},
        {"empty", QByteArray(), QString()},
        {"not-a-profile", QByteArray("not an ICC profile at all, just words"), QString()},
        {"cut-short", srgb.first(64), QString()},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // A null and an empty QString compare equal, so either will do for "no description".
        EXPECT_EQ(ColorProfiles::description(row.icc), row.description);
    }
}
