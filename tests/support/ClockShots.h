#pragma once

#include <QDateTime>
#include <QImage>
#include <QString>

#include <optional>
#include <utility>

// Photos of the camera clock as a camera takes them: the clock's QR code scaled, turned a
// little and blurred, with another QR code (a menu's link) beside it.
namespace ClockShots {

// A `width` × three-quarters picture of the clock showing `instant`.
QImage picture(const QDateTime &instant, bool hundredths, int width = 1200);

// A JPEG of that picture whose Exif gives `taken` ("yyyy:MM:dd HH:mm:ss") and
// `subsecond`, taken with `model`; no embedded preview, so readers decode the picture.
QString write(const QString &folder, const QString &name, const QDateTime &instant, bool hundredths,
              const QString &taken, const QString &subsecond, const QString &model);

// A QR code of any text, one module a pixel with its quiet margin.
QImage otherCode(const QString &text);

// The text and error-correction level ("M") of the one QR code in a picture, read by a
// reader of its own; none when it holds no readable code.
std::optional<std::pair<QString, QString>> readWithLevel(const QImage &code);

} // namespace ClockShots
