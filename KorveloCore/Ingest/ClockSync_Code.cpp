#include "KorveloCore/Ingest/ClockSync.h"

#include "KorveloCore/Previews/Preview.h"

#include <QLoggingCategory>

#include <ZXing/ReadBarcode.h>
#include <ZXing/TextUtfEncoding.h>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include <cstring>
#include <string>
#include <vector>

namespace {

Q_LOGGING_CATEGORY(clockLog, "korvelo.clocksync")

// The computer's zone as it is at this moment, so a zone change shows in the next code.
QTimeZone currentZone(const QDateTime &instant)
{
    return QTimeZone(instant.toLocalTime().offsetFromUtc());
}

// One module a pixel, with the encoder's quiet margin; empty when no code can be made.
cv::Mat encode(const QString &text)
{
    cv::QRCodeEncoder::Params params;
    params.correction_level = cv::QRCodeEncoder::CORRECT_LEVEL_M;
    cv::Mat code;
    try {
        cv::QRCodeEncoder::create(params)->encode(text.toStdString(), code);
    } catch (const cv::Exception &error) {
        qCWarning(clockLog) << "no QR code for" << text << error.what();
        return {};
    }
    return code;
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
    const cv::Mat code = encode(payload(instant, hundredths, currentZone(instant)));
    if (code.empty() || code.cols <= 0 || pixels < code.cols)
        return {};
    // Nearest-neighbour scaling by a whole factor: every module stays a sharp square,
    // which is what a camera's photo of a screen can still be read from.
    const int scale = pixels / code.cols;
    cv::Mat scaled;
    cv::resize(code, scaled, cv::Size(code.cols * scale, code.rows * scale), 0, 0, cv::INTER_NEAREST);
    QImage image(scaled.cols, scaled.rows, QImage::Format_Grayscale8);
    for (int row = 0; row < scaled.rows; ++row)
        std::memcpy(image.scanLine(row), scaled.ptr(row), size_t(scaled.cols));
    return image;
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
