#pragma once

#include <QPixmap>
#include <QString>

// The picture of the drive that holds a place (DriveInfo decides its kind): this
// computer and other drives from the icon theme, the SanDisk SSD and the memory card
// drawn here.
//
// Thread: main thread (pixmaps).
namespace DriveIcon {

// `size` is the side in device-independent pixels; `card` pictures a memory card whatever
// the drive.
QPixmap pixmap(const QString &path, int size, bool card, qreal ratio);

} // namespace DriveIcon
