#pragma once

#include <QImage>
#include <QStringList>

// QR codes made and read through ZXing, inside the QR-code module (LazyModule): only the
// camera clock's codes need them, and ZXing's relocations and constructors would cost
// every launch. Reached through ClockSync.
namespace ZXingCodes {

// One module a pixel, black on white, with the writer's quiet margin; null when no code
// can be made.
QImage encode(const QString &text);

// Every QR code's text in the picture, in the detector's order.
QStringList decodeAll(const QImage &picture);

} // namespace ZXingCodes
