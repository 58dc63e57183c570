/*
 * Draws a synthetic photo in memory: a dim background, a tilted clock code on a white pad and a
 * second code to its right, then softens the whole frame. picture() composes the scene and write()
 * hands it to Fixtures together with the Exif fields. otherCode() and readWithLevel() go straight
 * to ZXing, so neither depends on ClockSync.
 */
#include "tests/support/ClockShots.h"

#include "tests/support/Fixtures.h"

#include "KorveloCore/Ingest/Clocks/ClockSync.h"

#include <QPainter>
#include <QTransform>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <ZXing/ReadBarcode.h>
#include <opencv2/imgproc.hpp>

#include <cstring>

namespace ClockShots {

namespace {

// Copies row by row because QImage pads its scan lines to four bytes while the matrix has a stride
// of its own. The image owns its pixels, so the matrix may go afterwards.
QImage fromMat(const cv::Mat &grey)
{
    QImage image(grey.cols, grey.rows, QImage::Format_Grayscale8);
    for (int row = 0; row < grey.rows; ++row)
        std::memcpy(image.scanLine(row), grey.ptr(row), size_t(grey.cols));
    return image;
}

// A camera's lens and a hand-held shot soften every edge a little.
QImage blurred(const QImage &picture)
{
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    // The matrix borrows the pixels of `grey` at Qt's stride instead of copying them, so `grey`
    // must outlive it. The blur only reads `in`, which is why casting the const away does no harm.
    const cv::Mat in(grey.height(), grey.width(), CV_8UC1, const_cast<uchar *>(grey.constBits()),
                     size_t(grey.bytesPerLine()));
    cv::Mat out;
    // With an empty kernel size OpenCV derives one from the sigma, here 1.2 pixels.
    cv::GaussianBlur(in, out, cv::Size(0, 0), 1.2);
    return fromMat(out);
}

// Moving the origin to `centre` before turning makes the code rotate about its own middle;
// positive degrees turn it clockwise.
void drawTurned(QPainter &painter, const QImage &code, QPointF centre, double side, double degrees)
{
    painter.save();
    painter.translate(centre);
    painter.rotate(degrees);
    painter.drawImage(QRectF(-side / 2, -side / 2, side, side), code);
    painter.restore();
}

} // namespace

QImage otherCode(const QString &text)
{
    const ZXing::BitMatrix bits =
        ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode).encode(text.toStdWString(), 0, 0);
    QImage code(bits.width(), bits.height(), QImage::Format_Grayscale8);
    for (int y = 0; y < bits.height(); ++y)
        for (int x = 0; x < bits.width(); ++x)
            code.scanLine(y)[x] = bits.get(x, y) ? 0 : 255;
    return code;
}

std::optional<std::pair<QString, QString>> readWithLevel(const QImage &code)
{
    const QImage grey = code.convertToFormat(QImage::Format_Grayscale8);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    const ZXing::Result result = ZXing::ReadBarcode(
        ZXing::ImageView(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum, int(grey.bytesPerLine())),
        hints);
    if (!result.isValid())
        return std::nullopt;
    return std::pair(QString::fromStdWString(result.text()), QString::fromStdWString(result.ecLevel()));
}

QImage picture(const QDateTime &instant, bool hundredths, int width)
{
    const int height = width * 3 / 4;
    QImage photo(width, height, QImage::Format_RGB888);
    photo.fill(QColor(90, 84, 70)); // a dim room around the screen
    QPainter painter(&photo);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The clock window: its white pad and the code on it, a little under half the frame.
    const double side = height * 0.45;
    // At the default width of 1200 the height is 900, `side` is 405, the centre is (432, 450) and
    // the pad is about 470 wide.
    const QPointF clock(width * 0.36, height * 0.5);
    painter.save();
    painter.translate(clock);
    painter.rotate(3);
    painter.fillRect(QRectF(-side * 0.58, -side * 0.58, side * 1.16, side * 1.16), Qt::white);
    painter.restore();
    // The centre and the 3 degrees must match the pad's. The pad then shows 8 % of `side` beyond
    // each edge of the code, about 32 pixels at the default width.
    drawTurned(painter, ClockSync::qrImage(instant, hundredths, 2 * int(side)), clock, side, 3);
    // A card with another code beside the screen.
    const double menu = height * 0.25;
    drawTurned(painter, otherCode(QStringLiteral("https://example.com/menu")), QPointF(width * 0.8, height * 0.45),
               menu, -5);
    painter.end();
    return blurred(photo);
}

QString write(const QString &folder, const QString &name, const QDateTime &instant, bool hundredths,
              const QString &taken, const QString &subsecond, const QString &model)
{
    Fixtures::JpegFields fields;
    fields.picture = picture(instant, hundredths);
    fields.previewSize = {};
    fields.dateTimeOriginal = taken;
    fields.subSecTimeOriginal = subsecond;
    fields.model = model;
    return Fixtures::writeJpeg(folder, name, fields);
}

} // namespace ClockShots
