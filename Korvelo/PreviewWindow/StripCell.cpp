/*
 * Draws one tile of the strip from an item, its picture and whether it is current, and keeps no
 * state between calls. paint() lays the card down first, then the picture, the two pills and the
 * name, taking texts, colours and the picture's place from the small functions above it. Positions
 * are counted from the tile's own corner, the pills and name from its bottom edge.
 */
#include "Korvelo/PreviewWindow/StripCell.h"

#include "Korvelo/Common/Appearance/ColorClassSwatches.h"
#include "Korvelo/ContactSheet/Grid/PMColors.h"
#include "Korvelo/ContactSheet/Grid/SheetLook.h"
#include "Korvelo/ContactSheet/Grid/StackMark.h"
#include "Korvelo/PreviewWindow/PreviewColors.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace StripCell {

namespace {

const QChar star(0x2605);
const QChar dot(0x00B7);

void fillRounded(QPainter &painter, const QRectF &rect, double radius, const QColor &colour)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, colour);
}

QFont sized(double points, bool bold)
{
    QFont font;
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// The runs drawn one after the other, centred as one line on `centre`.
void drawRuns(QPainter &painter, const QList<StarRun> &runs, QPointF centre)
{
    const QFont font = sized(9, true);
    const QFontMetricsF metrics(font);
    // A first pass adds up the widths to find the left edge; the second draws and advances by the
    // same metrics.
    double width = 0;
    for (const StarRun &run : runs)
        width += metrics.horizontalAdvance(run.text);
    double x = centre.x() - width / 2;
    // With an ascent of 10 and a descent of 3 the baseline lies 3.5 below the centre, which
    // centres the line's height.
    const double baseline = centre.y() + (metrics.ascent() - metrics.descent()) / 2;
    painter.setFont(font);
    for (const StarRun &run : runs) {
        painter.setPen(run.colour);
        painter.drawText(QPointF(x, baseline), run.text);
        x += metrics.horizontalAdvance(run.text);
    }
}

} // namespace

QList<StarRun> stars(const PreviewStripItem &item)
{
    // A rating of 3 gives three stars and two dots, a rating of 7 seven stars and no dots.
    const QString marks = QString(std::max(0, item.rating), star) + QString(std::max(0, 5 - item.rating), dot);
    // An unrated photo on a stack with rated others gets one grey star in place of its first dot,
    // then four dots.
    if (item.rating == 0 && item.insideRating >= 1 && !marks.isEmpty())
        return {{QString(star), StackMark::grey()}, {marks.mid(1), PMColors::star()}};
    return {{marks, PMColors::star()}};
}

QString nameLine(const PreviewStripItem &item)
{
    QString line = item.name;
    if (item.stackCount >= 2)
        line += QStringLiteral("  \u00D7") + QString::number(item.stackCount);
    if (item.tagged)
        line.prepend(QStringLiteral("\u2713 "));
    return line;
}

QRect pictureRect(QSize tile)
{
    // Keeps 40 pixels free below for pills and name: a tile of 150 by 128 gives a picture area of
    // 134 by 82, ending 2 above the pills.
    return QRect(8, 6, std::max(0, tile.width() - 16), std::max(0, tile.height() - 46));
}

QColor background(bool current)
{
    return current ? SheetLook::color(QStringLiteral("selected")) : PreviewColors::card();
}

void paint(QPainter &painter, const QRect &tile, const PreviewStripItem &item, bool current, const QImage &picture)
{
    painter.save();
    painter.translate(tile.topLeft());
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = tile.width();
    const double h = tile.height();
    fillRounded(painter, QRectF(3, 0, w - 6, h), 4, background(current));

    if (!picture.isNull()) {
        const QRectF frame = pictureRect(tile.size());
        // Fits the whole picture in, enlarging small ones: 300 by 200 in an area of 134 by 82
        // becomes 123 by 82.
        QSizeF fitted = QSizeF(picture.size()).scaled(frame.size(), Qt::KeepAspectRatio);
        const QRectF target(frame.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, picture);
    }

    const QRectF ratingPill(8, h - 38, (w - 16) * 0.55, 12);
    fillRounded(painter, ratingPill, 6, PMColors::emptyPill());
    drawRuns(painter, stars(item), ratingPill.center());

    const double classX = ratingPill.right() + 4;
    const QRectF classPill(classX, h - 38, std::max(0.0, w - 8 - classX), 12);
    fillRounded(painter, classPill, 6, ColorClassSwatches::swatch(item.colorClass).value_or(PMColors::emptyPill()));

    const QRectF nameRect(6, h - 22, w - 12, 14);
    const QFont font = sized(10, false);
    painter.setFont(font);
    painter.setPen(current ? QColor(Qt::black) : SheetLook::color(QStringLiteral("text")));
    // Cut in the middle, so the tick at the start and the stack count at the end tend to survive a
    // long name.
    const QString text = QFontMetricsF(font).elidedText(nameLine(item), Qt::ElideMiddle, nameRect.width());
    painter.drawText(nameRect, Qt::AlignCenter, text);
    painter.restore();
}

} // namespace StripCell
