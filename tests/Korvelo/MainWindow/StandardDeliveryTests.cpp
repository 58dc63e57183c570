#include "Korvelo/MainWindow/StandardDelivery.h"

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
    delivery.renderJpeg(photo, 600, 0.9, QStringLiteral("PROOF"), iptc, marked);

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
