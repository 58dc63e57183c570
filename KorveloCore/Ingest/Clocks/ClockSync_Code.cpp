#include "KorveloCore/Ingest/Clocks/ClockSync.h"

#include "KorveloCore/Previews/Preview.h"
#include "Platform/Process/LazyModule.h"

namespace {

// The computer's zone as it is at this moment, so a zone change shows in the next code.
QTimeZone currentZone(const QDateTime &instant)
{
    return QTimeZone(instant.toLocalTime().offsetFromUtc());
}

// The codes are made and read in the QR-code module, loaded on first use; without it no
// code is made and none is found.
QImage encode(const QString &text)
{
    static const auto encoded = LazyModule::function<QImage(const QString &)>("korvelo-qrcodes", "korveloEncodeQrCode");
    return encoded ? encoded(text) : QImage();
}

QStringList decodeAll(const QImage &picture)
{
    static const auto decoded = LazyModule::function<QStringList(const QImage &)>("korvelo-qrcodes", "korveloDecodeQrCodes");
    return decoded ? decoded(picture) : QStringList();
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
    for (const QString &text : decodeAll(picture))
        if (const std::optional<Reading> reading = parse(text))
            return reading;
    return std::nullopt;
}

std::optional<Reading> readClock(const QString &path)
{
    // The sheet's quick way first: a camera JPEG's own preview found from its head and
    // decoded at the nearest scale, never resampled, and no metadata parsed; any other
    // photo takes the general way to 1,600 pixels.
    constexpr int clockPixels = 1600;
    return readClock(Preview::load(path, clockPixels, std::nullopt, true));
}

} // namespace ClockSync
