#pragma once

#include <QSet>
#include <QString>

// The kinds of photo file, told by extension alone: lower-case extensions without the
// point. A file belongs to a kind when its lower-cased extension is a member.
namespace FileKinds {

const QSet<QString> &rawExtensions();
const QSet<QString> &jpegExtensions();
const QSet<QString> &otherImageExtensions();

// Whether the lower-cased extension makes a photo of some kind (RAW, JPEG family, other
// image, video or 360-degree recording).
bool isPhotoExtension(const QString &lowerExtension);

} // namespace FileKinds
