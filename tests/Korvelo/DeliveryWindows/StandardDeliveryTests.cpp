#include "Korvelo/DeliveryWindows/StandardDelivery.h"

#include "KorveloCore/Export/Exporter.h"
#include "KorveloCore/Photos/Photo.h"
#include "tests/support/Fixtures.h"
#include "tests/support/OutsideChecks.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Shares and e-mails render through the export engine: fitted, watermarked when asked,
// their IPTC values in an XMP packet of the program's own.
TEST(StandardDelivery, RendersThroughTheExportEngine)
{
    QTemporaryDir dir;
    Fixtures::JpegFields fields;
    fields.size = {1200, 800};
    fields.colour = Qt::black;
    fields.previewSize = {};
    const Photo photo(Fixtures::writeJpeg(dir.path(), QStringLiteral("photo.jpg"), fields));
    const IPTC::Values iptc{{QStringLiteral("Headline"), QStringLiteral("First dance")}};
    const QString plain = QDir(dir.path()).filePath(QStringLiteral("plain.jpg"));
    const QString marked = QDir(dir.path()).filePath(QStringLiteral("marked.jpg"));

    StandardDelivery delivery;
    delivery.renderJpeg(photo, 600, 0.9, {}, iptc, plain);
    Watermark proof;
    proof.text = QStringLiteral("PROOF");
    delivery.renderJpeg(photo, 600, 0.9, proof, iptc, marked);

    const QImage plainPixels = OutsideChecks::pixels(plain);
    const QImage markedPixels = OutsideChecks::pixels(marked);
    EXPECT_EQ(plainPixels.size(), QSize(600, 400));
    EXPECT_EQ(OutsideChecks::exiftool(marked, QStringLiteral("XMP-photoshop:Headline")), QStringLiteral("First dance"));
    EXPECT_EQ(OutsideChecks::exiftool(marked, QStringLiteral("XMP-x:XMPToolkit")), QStringLiteral("Korvelo"));
    // The default watermark sits in the bottom right corner, white on the black photo.
    int bright = 0;
    for (int y = 300; y < 400; ++y)
        for (int x = 300; x < 600; ++x)
            bright += qGray(markedPixels.pixel(x, y)) > 128 && qGray(plainPixels.pixel(x, y)) < 32;
    EXPECT_GT(bright, 20);
    EXPECT_THROW(delivery.renderJpeg(photo, 600, 0.9, {}, iptc, plain), std::exception);
}

// A social share is the size's exact pixels, cut where the frame was placed: the same
// picture the export engine renders for that placement.
TEST(StandardDelivery, SocialSharesAreCutAtTheirPlacement)
{
    QTemporaryDir dir;
    QImage source(3000, 2000, QImage::Format_RGB32);
    for (int x = 0; x < source.width(); ++x)
        for (int y = 0; y < source.height(); ++y)
            source.setPixel(x, y, qRgb(x * 255 / 2999, 80, 255 - x * 255 / 2999));
    const QString path = QDir(dir.path()).filePath(QStringLiteral("wide.jpg"));
    ASSERT_TRUE(source.save(path, "JPEG", 95));
    const Photo photo(path);
    const SocialSize feed{QStringLiteral("Feed"), 1080, 1350};
    const FramePlacement left{0, 0.5, 1};
    const QString shared = QDir(dir.path()).filePath(QStringLiteral("shared.jpg"));

    StandardDelivery().renderSocialJpeg(photo, feed, left, 0.95, {}, shared);

    const QImage pixels = OutsideChecks::pixels(shared);
    ASSERT_EQ(pixels.size(), QSize(1080, 1350));
    ExportSettings settings;
    settings.scaling = ExportSettings::Scaling::Social;
    settings.social = feed;
    const QImage direct = Exporter::render(photo, settings, std::nullopt, left).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(direct.size(), pixels.size());
    for (const QPoint at : {QPoint(5, 5), QPoint(540, 675), QPoint(1070, 1340)}) {
        EXPECT_NEAR(qRed(pixels.pixel(at)), qRed(direct.pixel(at)), 6) << at.x();
        EXPECT_NEAR(qBlue(pixels.pixel(at)), qBlue(direct.pixel(at)), 6) << at.x();
    }
    // Against the left edge: the frame's right side is only 1600 of 3000 pixels across.
    EXPECT_LT(qRed(pixels.pixel(1070, 675)), 150);
}
