#include "KorveloCore/Ingest/Clocks/ZXing/ZXingCodes.h"

#include <QLoggingCategory>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <ZXing/ReadBarcode.h>
#include <ZXing/TextUtfEncoding.h>

namespace {

Q_LOGGING_CATEGORY(codesLog, "korvelo.clocksync")

} // namespace

QImage ZXingCodes::encode(const QString &text)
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
        qCWarning(codesLog) << "no QR code for" << text << error.what();
        return {};
    }
}

namespace {

// A decoded photo's 32-bit pixels go to the detector as they lie in memory: it takes their
// brightness itself, faster than a converted copy of the whole picture is made. Any other
// picture is handed over as its brightness.
bool readAsItIs(const QImage &picture)
{
    return picture.format() == QImage::Format_RGB32 && Q_BYTE_ORDER == Q_LITTLE_ENDIAN;
}

} // namespace

QStringList ZXingCodes::decodeAll(const QImage &picture)
{
    const bool asItIs = readAsItIs(picture);
    const QImage pixels = asItIs ? picture : picture.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view(pixels.constBits(), pixels.width(), pixels.height(),
                                asItIs ? ZXing::ImageFormat::BGRX : ZXing::ImageFormat::Lum, int(pixels.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    // A QR code's finder patterns are found at any angle; trying the picture turned by
    // quarter turns too would only multiply the time spent on the many photos without one.
    hints.setTryRotate(false);
    QStringList texts;
    try {
        for (const ZXing::Result &result : ZXing::ReadBarcodes(view, hints))
            if (result.isValid())
                texts.append(QString::fromStdString(ZXing::TextUtfEncoding::ToUtf8(result.text())));
    } catch (const std::exception &error) {
        // A detector failure is a photo without a clock, never a stopped search.
        qCDebug(codesLog) << "QR detection failed:" << error.what();
        texts.clear();
    }
    return texts;
}

// The module's entry points for ClockSync.
extern "C" QImage korveloEncodeQrCode(const QString &text)
{
    return ZXingCodes::encode(text);
}

extern "C" QStringList korveloDecodeQrCodes(const QImage &picture)
{
    return ZXingCodes::decodeAll(picture);
}
