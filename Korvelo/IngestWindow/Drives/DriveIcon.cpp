/*
 * Turns a drive's kind into a square pixmap, either looked up in the icon theme or painted by a
 * function passed to drawn.
 */
#include "Korvelo/IngestWindow/Drives/DriveIcon.h"

#include "Korvelo/IngestWindow/Drives/DriveInfo.h"
#include "Korvelo/IngestWindow/Drives/DrivePictures.h"

#include <QIcon>
#include <QPainter>

namespace {

QPixmap themed(const QString &name, const QString &fallback, int size, qreal ratio)
{
    // The second icon is used when the theme has none by the first name.
    const QIcon icon = QIcon::fromTheme(name, QIcon::fromTheme(fallback));
    return icon.pixmap(QSize(size, size), ratio);
}

QPixmap drawn(void (*draw)(QPainter &, const QRectF &), int size, qreal ratio)
{
    // The pixmap is made in real pixels and then told its ratio, so the painter works in logical
    // units: size 46 at ratio 2 gives 92 by 92 pixels, drawn on as 46 by 46.
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap's contents are undefined until it is filled.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    draw(painter, QRectF(0, 0, size, size));
    return pixmap;
}

} // namespace

QPixmap DriveIcon::pixmap(const QString &path, int size, bool card, qreal ratio)
{
    switch (DriveInfo::kind(path, card)) {
    case DriveKind::mac:
        return themed(QStringLiteral("computer"), QStringLiteral("drive-harddisk"), size, ratio);
    case DriveKind::sanDisk:
        return drawn(DrivePictures::drawSanDiskSSD, size, ratio);
    case DriveKind::external:
        return themed(QStringLiteral("drive-removable-media"), QStringLiteral("drive-harddisk"), size, ratio);
    case DriveKind::card:
        return drawn(DrivePictures::drawSDCard, size, ratio);
    }
    return {};
}
