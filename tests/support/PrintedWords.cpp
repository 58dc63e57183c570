/*
 * Paints lines of text on a plain ground, with type size and spacing taken from the picture's
 * height so that the layout scales with it.
 */
#include "tests/support/PrintedWords.h"

#include <QFont>
#include <QPainter>

namespace PrintedWords {

QImage picture(QSize size, const QStringList &lines)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(235, 232, 225));
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(size.height() / 10);
    painter.setFont(font);
    painter.setPen(QColor(20, 20, 30));
    // At a height of 500 the type is 50 pixels and the baselines fall at 100, 200 and so on; a
    // fifth line would stand on the bottom edge.
    int baseline = size.height() / 5;
    for (const QString &line : lines) {
        painter.drawText(size.width() / 12, baseline, line);
        baseline += size.height() / 5;
    }
    return image;
}

} // namespace PrintedWords
