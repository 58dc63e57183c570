#include "KorveloCore/Ingest/ClockSync.h"

#include "KorveloCore/Previews/Preview.h"

#include <QLoggingCategory>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <ZXing/ReadBarcode.h>
#include <ZXing/TextUtfEncoding.h>
#include <string>
#include <vector>

namespace {

Q_LOGGING_CATEGORY(clockLog, "korvelo.clocksync")

// The computer's zone as it is at this moment, so a zone change shows in the next code.
QTimeZone currentZone(const QDateTime &instant)
{
    return QTimeZone(instant.toLocalTime().offsetFromUtc());
}

// One module a pixel, black on white, with the writer's quiet margin; null when no code
// can be made.
QImage encode(const QString &text)
{
    try {
        // The writer counts error correction from 0 to 8; level M is its 4.
        const ZXing::BitMatrix bits =
            ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode).setEccLevel(4).encode(text.toStdWString(), 0, 0);
        QImage code(bits.width(), bits.height(), QImage::Format_Grayscale8);
        for (int y = 0; y < bits.height(); ++y) {
            uchar *row = code.scanLine(y);
            for (int x = 0; x < bits.width(); ++x)
                row[x] = bits.get(x, y) ? 0 : 255;
        }
        return code;
    } catch (const std::exception &error) {
        qCWarning(clockLog) << "no QR code for" << text << error.what();
        return {};
    }
}

// Every QR code's text in the picture, in the detector's order.
std::vector<std::string> decodeAll(const QImage &picture)
{
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                                int(grey.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    // A QR code's finder patterns are found at any angle; trying the picture turned by
    // quarter turns too would only multiply the time spent on the many photos without one.
    hints.setTryRotate(false);
    std::vector<std::string> texts;
    try {
        for (const ZXing::Result &result : ZXing::ReadBarcodes(view, hints))
            if (result.isValid())
                texts.push_back(ZXing::TextUtfEncoding::ToUtf8(result.text()));
    } catch (const std::exception &error) {
        // A detector failure is a photo without a clock, never a stopped search.
        qCDebug(clockLog) << "QR detection failed:" << error.what();
        texts.clear();
    }
    return texts;
}

} // namespace

namespace ClockSync {

QImage qrImage(const QDateTime &instant, bool hundredths, int pixels)
{
    const QImage code = encode(payload(instant, hundredths, currentZone(instant)));
    if (code.isNull() || pixels < code.width())
        return {};
    // Nearest-neighbour scaling by a whole factor: every module stays a sharp square,
    // which is what a camera's photo of a screen can still be read from.
    const int scale = pixels / code.width();
    return code.scaled(code.width() * scale, code.height() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

std::optional<Reading> readClock(const QImage &picture)
{
    if (picture.isNull())
        return std::nullopt;
    for (const std::string &text : decodeAll(picture))
        if (const std::optional<Reading> reading = parse(QString::fromStdString(text)))
            return reading;
    return std::nullopt;
}

std::optional<Reading> readClock(const QString &path)
{
    return readClock(Preview::load(path, 1600));
}

} // namespace ClockSync
