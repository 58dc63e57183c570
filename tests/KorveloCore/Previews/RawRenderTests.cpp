#include "KorveloCore/Previews/RawRender.h"

#include "KorveloCore/Imaging/EditMatch.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/RenderFixtures.h"
#include "tests/support/TestFiles.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

QByteArray packet(const QString &attributes)
{
    return "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
           "<rdf:Description rdf:about=\"\" xmlns:crs=\"http://ns.adobe.com/camera-raw-settings/1.0/\" "
           + attributes.toUtf8() + "/></rdf:RDF></x:xmpmeta>";
}

class RawRenderTest : public testing::Test
{
protected:
    // A copy of the camera sample DNG carrying these crs: attributes, written by ExifTool.
    QString editedSample(const QString &attributes)
    {
        const QString copy = ImageFiles::copySample(QStringLiteral("DNG.dng"), temp.path(), QStringLiteral("E%1.dng").arg(++made));
        const QString xmp = temp.filePath(QStringLiteral("settings.xmp"));
        TestFiles::put(xmp, packet(attributes));
        EXPECT_TRUE(ImageFiles::exiftoolWrite({"-xmp<=" + xmp}, copy));
        return copy;
    }

    QTemporaryDir temp;
    int made = 0;
};

TEST_F(RawRenderTest, DevelopSettingsAreReadAsCameraRawWritesThem)
{
    const struct
    {
        const char *name;
        QString attributes;
        bool edits;
        bool movesGeometry;
        std::optional<QSizeF> crop;
    } cases[] = {
        {"has-settings-capitalised", R"(crs:HasSettings="True")", true, false, {}},
        {"has-settings-upper-case", R"(crs:HasSettings="TRUE")", true, false, {}},
        {"false-but-exposed", R"(crs:HasSettings="False" crs:Exposure2012="+0.35")", true, false, {}},
        {"false-alone", R"(crs:HasSettings="False")", false, false, {}},
        {"empty-crop", R"(crs:HasCrop="True" crs:CropLeft="0.1" crs:CropRight="0.1" crs:CropTop="0" crs:CropBottom="1")",
         false, false, {}},
        {"crop-angle-at-tolerance",
         R"(crs:HasCrop="True" crs:CropLeft="0.1" crs:CropRight="0.6" crs:CropTop="+0.2" crs:CropBottom="0.7" crs:CropAngle="0.01")",
         false, false, QSizeF(0.5, 0.5)},
        {"crop-angle-beyond",
         R"(crs:HasCrop="True" crs:CropLeft="0" crs:CropRight="1" crs:CropTop="0" crs:CropBottom="1" crs:CropAngle="0.011")",
         false, true, QSizeF(1, 1)},
        {"crop-angle-without-crop", R"(crs:CropAngle="5")", false, false, {}},
        {"angle-not-a-number", R"(crs:HasCrop="True" crs:CropLeft="0" crs:CropRight="1" crs:CropTop="0" crs:CropBottom="1" crs:CropAngle="NaN")",
         false, false, QSizeF(1, 1)},
        {"scale-100", R"(crs:ProcessVersion="11.0" crs:PerspectiveScale="100")", true, false, {}},
        {"scale-100.02", R"(crs:PerspectiveScale="100.02")", false, true, {}},
        {"infinite-scale", R"(crs:PerspectiveScale="1e999")", false, false, {}},
        {"upright", R"(crs:PerspectiveUpright="+-3")", false, true, {}},
    };
    for (const auto &row : cases) {
        const QString file = editedSample(row.attributes);
        EXPECT_EQ(RawRender::hasDevelopEdits(file), row.edits) << row.name;
        EXPECT_EQ(RawRender::editsMoveGeometry(file), row.movesGeometry) << row.name;
        EXPECT_EQ(RawRender::editCrop(file), row.crop) << row.name;
    }

    const QString cropped = editedSample(R"(crs:HasCrop="True" crs:CropLeft="0.1" crs:CropRight="0.6" crs:CropTop="0" crs:CropBottom="0.25")");
    const std::optional<int> longEdge = RawRender::sensorLongEdge(cropped);
    ASSERT_TRUE(longEdge);
    const std::optional<QSize> edited = RawRender::editedSize(cropped);
    ASSERT_TRUE(edited);
    EXPECT_EQ(edited->width(), std::lround(*longEdge * 0.5));

    // A proprietary RAW keeps its edits in a sidecar, never read here.
    const QString cr3 = ImageFiles::copySample(QStringLiteral("CanonRaw.cr3"), temp.path());
    TestFiles::put(temp.filePath(QStringLiteral("CanonRaw.xmp")), packet(R"(crs:HasSettings="True")"));
    EXPECT_FALSE(RawRender::hasDevelopEdits(cr3));
}

TEST_F(RawRenderTest, APreviewUnderNinetyPercentOfTheSensorIsWorthRendering)
{
    const QString plain = ImageFiles::copySample(QStringLiteral("DNG.dng"), temp.path());
    const std::optional<int> longEdge = RawRender::sensorLongEdge(plain);
    ASSERT_TRUE(longEdge);
    const int ninetyPercent = (*longEdge * 9 + 9) / 10;
    EXPECT_FALSE(RawRender::worthRendering(plain, QImage(ninetyPercent, 10, QImage::Format_RGB32)));
    EXPECT_TRUE(RawRender::worthRendering(plain, QImage(ninetyPercent - 1, 10, QImage::Format_RGB32)));
    const QString straightened = editedSample(R"(crs:HasSettings="True" crs:PerspectiveVertical="12")");
    EXPECT_FALSE(RawRender::worthRendering(straightened, QImage(100, 10, QImage::Format_RGB32)));
}

TEST_F(RawRenderTest, AMadeDngRendersWithTheCameraLookOnlyForAPreviewOfItsShape)
{
    const QImage scene = RenderFixtures::scene({900, 600}, 5);
    const QString file = RenderFixtures::writeDng(temp.path(), QStringLiteral("Scene.dng"), scene);
    const QImage plain = RawRender::render(file, std::nullopt, QColorSpace::SRgb);
    ASSERT_FALSE(plain.isNull());
    EXPECT_EQ(plain.size(), scene.size());
    EXPECT_EQ(RawRender::render(file, 6, QColorSpace::SRgb).size(), scene.size().transposed()) << "turned to display";
    const QString truncated = temp.filePath(QStringLiteral("Truncated.dng"));
    TestFiles::put(truncated, TestFiles::contents(file).first(QFileInfo(file).size() * 6 / 10));
    EXPECT_TRUE(RawRender::render(truncated, std::nullopt, QColorSpace::SRgb).isNull()) << "never a partial picture";

    EXPECT_TRUE(RawRender::renderCameraLook(file, scene.scaled(800, 600), std::nullopt, QColorSpace::SRgb).isNull())
        << "4:3 against 3:2";
    const QImage look = RawRender::renderCameraLook(file, scene.scaled(600, 400), std::nullopt, QColorSpace::SRgb);
    ASSERT_EQ(look.size(), scene.size());
    // The camera's look is the scene itself: the cube carries the rendering back towards it.
    double before = 0, after = 0;
    for (int y = 100; y < 500; y += 7) {
        for (int x = 100; x < 800; x += 7) {
            const QRgb want = scene.pixel(x, y);
            before += std::abs(qGreen(plain.pixel(x, y)) - qGreen(want));
            after += std::abs(qGreen(look.pixel(x, y)) - qGreen(want));
        }
    }
    EXPECT_LE(after, before);
}

// A rendering keeps LibRaw's own rows, three bytes a pixel with no padding: an odd width
// must still turn and convert pixel for pixel.
TEST_F(RawRenderTest, AnOddWidthRenderingTurnsPixelForPixel)
{
    const QImage scene = RenderFixtures::scene({901, 601}, 5);
    const QString file = RenderFixtures::writeDng(temp.path(), QStringLiteral("Odd.dng"), scene);
    const QImage plain = RawRender::render(file, std::nullopt, QColorSpace::SRgb);
    const QImage turned = RawRender::render(file, 6, QColorSpace::SRgb);
    ASSERT_EQ(plain.size(), scene.size());
    ASSERT_EQ(turned.size(), scene.size().transposed());
    const int height = plain.height();
    for (int y = 0; y < turned.height(); y += 37)
        for (int x = 0; x < turned.width(); x += 29)
            ASSERT_EQ(turned.pixel(x, y), plain.pixel(y, height - 1 - x)) << x << ", " << y;
}

TEST_F(RawRenderTest, AMatchedRenderingTimesItsNineStagesWhenAsked)
{
    const QString file = RenderFixtures::writeDng(temp.path(), QStringLiteral("Edited.dng"), RenderFixtures::scene({900, 600}, 8),
                                            packet(R"(crs:HasSettings="True")"));
    const QImage preview = RawRender::render(file, std::nullopt, QColorSpace::SRgb).scaled(600, 400, Qt::IgnoreAspectRatio,
                                                                                          Qt::SmoothTransformation);
    qputenv("KV_EDITMATCH_TIMES", "1");
    testing::internal::CaptureStdout();
    const QImage matched = RawRender::renderMatched(file, preview, std::nullopt, QColorSpace::SRgb);
    const QStringList laps = QString::fromStdString(testing::internal::GetCapturedStdout()).split(u'\n', Qt::SkipEmptyParts);
    qunsetenv("KV_EDITMATCH_TIMES");
    EXPECT_FALSE(matched.isNull());
    QStringList labels;
    for (const QString &lap : laps)
        labels.append(lap.trimmed().section(u' ', 0, -3));
    EXPECT_EQ(labels, QStringList({"develop", "copy", "shrink", "line up", "fit", "apply", "correct", "image", "total"}));

    testing::internal::CaptureStdout();
    RawRender::renderMatched(file, preview, std::nullopt, QColorSpace::SRgb);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string());
}

} // namespace
