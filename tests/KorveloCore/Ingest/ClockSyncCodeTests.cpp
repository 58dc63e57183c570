/*
 * Checks the clock code from drawing to reading. ClockSync::qrImage draws an instant as a QR code,
 * and ClockSync::readClock finds it again in an image or in a JPEG file, where a preview may be
 * read in place of the full picture. The drawn code also carries the computer's offset from UTC,
 * so tests that compare it fix the time zone before drawing.
 */
#include "KorveloCore/Ingest/Clocks/ClockSync.h"

#include "tests/support/ClockShots.h"
#include "tests/support/Fixtures.h"
#include "tests/support/MultiPictureFile.h"
#include "tests/support/ScopedTimeZone.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// This is 2024-07-01 13:30:45.678 UTC. The fraction shows whether it was kept, and the summer date
// makes Berlin's offset two hours.
const QDateTime instant = QDateTime::fromMSecsSinceEpoch(1719840645678, Qt::UTC);

// The side of the code with one pixel a module.
int moduleWidth()
{
    // qrImage gives a null image when the width cannot hold one pixel a module, so the first width
    // that gives a picture is the code's side in modules.
    for (int pixels = 1;; ++pixels)
        if (!ClockSync::qrImage(instant, true, pixels).isNull())
            return pixels;
}

QImage noClock(int width)
{
    QImage picture(width, width * 3 / 4, QImage::Format_RGB888);
    picture.fill(QColor(90, 84, 70));
    return picture;
}

// A camera's JPEG of `picture` with `preview` as its Multi-Picture large thumbnail.
QString cameraJpeg(const QString &folder, const QString &name, const QImage &picture, const QImage &preview)
{
    Fixtures::JpegFields fields;
    fields.picture = picture;
    fields.previewSize = {};
    QFile file(Fixtures::writeJpeg(folder, name, fields));
    QByteArray previewJpeg;
    QBuffer buffer(&previewJpeg);
    // The picture is encoded to memory first, because withExtraImage takes both JPEGs as bytes.
    if (!file.open(QIODevice::ReadWrite) || !preview.save(&buffer, "JPEG", 90))
        return {};
    const QByteArray bytes = MultiPictureFile::withExtraImage(file.readAll(), previewJpeg);
    // Reading left the position at the end, so without the seek the new bytes would be appended.
    // An empty string tells the caller that a step failed.
    return file.seek(0) && file.write(bytes) == bytes.size() ? file.fileName() : QString();
}

} // namespace

TEST(ClockSyncCode, theCodeIsAWholeNumberOfPixelsAModuleAndSharp)
{
    const int width = moduleWidth();
    // One pixel more than three a module must not stretch the code: the side is rounded down to 3
    // × width.
    const QImage code = ClockSync::qrImage(instant, true, 3 * width + 1);
    EXPECT_EQ(code.size(), QSize(3 * width, 3 * width));
    // Nothing smoothed: only black and white, and every module three pixels square.
    for (int y = 0; y < code.height(); ++y)
        for (int x = 0; x < code.width(); ++x) {
            const int grey = qGray(code.pixel(x, y));
            ASSERT_TRUE(grey == 0 || grey == 255) << x << "," << y;
            // Compares each pixel with the top left one of its 3 × 3 block; x = 7, for example,
            // gives 7 / 3 * 3 = 6.
            ASSERT_EQ(grey, qGray(code.pixel(x / 3 * 3, y / 3 * 3))) << x << "," << y;
        }
    EXPECT_TRUE(ClockSync::qrImage(instant, true, width - 1).isNull());
    const ScopedTimeZone zone("Europe/Berlin");
    // The text holds milliseconds since 1970 and the offset in seconds, 7200 for Berlin's summer
    // time. M is the QR error correction level.
    EXPECT_EQ(ClockShots::readWithLevel(ClockSync::qrImage(instant, true, 400)),
              std::pair(QString("KVCLOCK:1719840645678:7200"), QString("M")));
}

TEST(ClockSyncCode, theDrawnCodeReadsBackAsTheInstantInTheComputersZone)
{
    const ScopedTimeZone zone("Europe/Berlin");
    // Without hundredths the code holds whole seconds: 645678 at the end of the instant becomes
    // 645000, and the reading's flag is true.
    const struct
    {
        bool hundredths;
        ClockSync::Reading read;
    } cases[] = {
        {true, {instant, false, 7200}},
        {false, {QDateTime::fromMSecsSinceEpoch(1719840645000, Qt::UTC), true, 7200}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ClockSync::readClock(ClockSync::qrImage(instant, c.hundredths, 600)), c.read) << c.hundredths;
        EXPECT_EQ(ClockSync::readClock(ClockShots::picture(instant, c.hundredths)), c.read) << c.hundredths;
    }
}

TEST(ClockSyncCode, aPhotoIsReadFromItsPreviewAndOtherCodesAreNoClock)
{
    QTemporaryDir folder;
    const QString shot =
        ClockShots::write(folder.path(), "clock.jpg", instant, true, "2024:07:01 15:30:40", "12", "X-T5");
    // The instant comes from the code, not from the 15:30:40 passed to write.
    EXPECT_EQ(ClockSync::readClock(shot), (ClockSync::Reading{instant, false, 0}));

    Fixtures::JpegFields menuOnly;
    QImage menu(1200, 900, QImage::Format_RGB888);
    menu.fill(Qt::white);
    // The text starts with the same letters as a clock code, so matching "KVCLOCK" without its
    // colon would wrongly accept it. The temporary painter ends with this statement, before menu
    // is copied.
    QPainter(&menu).drawImage(QRect(300, 200, 400, 400), ClockShots::otherCode("KVCLOCKX:1:2"));
    menuOnly.picture = menu;
    menuOnly.previewSize = {};
    EXPECT_EQ(ClockSync::readClock(Fixtures::writeJpeg(folder.path(), "menu.jpg", menuOnly)), std::nullopt);
    EXPECT_EQ(ClockSync::readClock(folder.filePath("missing.jpg")), std::nullopt);
    EXPECT_EQ(ClockSync::readClock(QImage()), std::nullopt);
}

TEST(ClockSyncCode, aCameraJpegIsReadFromItsLargePreviewElseFromItsPicture)
{
    const ClockSync::Reading read{instant, false, 0};
    // The preview's width decides which picture is searched. At 800 pixels it is passed over for
    // the full picture; at 1600 it is used, and if it shows no clock the search ends there, even
    // though the full picture has one.
    const struct
    {
        const char *name;
        QImage picture, preview;
        std::optional<ClockSync::Reading> reading;
    } cases[] = {
        {"clock in the preview", noClock(2400), ClockShots::picture(instant, true, 1600), read},
        {"preview too small", ClockShots::picture(instant, true, 2400), noClock(800), read},
        {"preview stands for the picture", ClockShots::picture(instant, true, 2400), noClock(1600), std::nullopt},
    };
    QTemporaryDir folder;
    for (const auto &c : cases) {
        const QString path = cameraJpeg(folder.path(), QString::fromLatin1(c.name) + ".jpg", c.picture, c.preview);
        // A missing file also reads as no clock, so without this check a failed write would let
        // the last case pass.
        ASSERT_FALSE(path.isEmpty()) << c.name;
        EXPECT_EQ(ClockSync::readClock(path), c.reading) << c.name;
    }
}
