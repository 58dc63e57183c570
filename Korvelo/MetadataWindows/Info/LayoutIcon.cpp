/*
 * Draws a small picture of a photo block and blocks of lines inside a rounded frame. pixmap()
 * prepares a transparent canvas and hands it to paint(), which picks the colours, works out the
 * block widths and places the blocks from left to right through photoBlock() and lineBlock().
 */
#include "Korvelo/MetadataWindows/Info/LayoutIcon.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr qreal inset = 3;
constexpr qreal between = 2;
constexpr qreal sidePhoto = 12;
constexpr qreal middlePhoto = 10;
constexpr int lineCount = 4;
constexpr qreal lineHeight = 2;
constexpr qreal lineGap = 3;

QColor faded(QColor colour, qreal opacity)
{
    colour.setAlphaF(colour.alphaF() * opacity);
    return colour;
}

void photoBlock(QPainter &painter, const QRectF &block, const QColor &colour)
{
    QPainterPath shape;
    shape.addRoundedRect(block, 1.5, 1.5);
    painter.fillPath(shape, colour);
}

// Four capsules, centred in the block's height.
void lineBlock(QPainter &painter, const QRectF &block, const QColor &colour)
{
    // 4 lines of 2 and 3 gaps of 3 make 17. In a block 20 high that starts at y = 3, the first
    // line begins at 4.5 and the last ends at 21.5.
    const qreal height = lineCount * lineHeight + (lineCount - 1) * lineGap;
    qreal y = block.top() + (block.height() - height) / 2;
    for (int line = 0; line < lineCount; ++line, y += lineHeight + lineGap) {
        QPainterPath capsule;
        capsule.addRoundedRect(QRectF(block.left(), y, block.width(), lineHeight), lineHeight / 2, lineHeight / 2);
        painter.fillPath(capsule, colour);
    }
}

} // namespace

void LayoutIcon::paint(QPainter &painter, const QPalette &palette) const
{
    const QColor secondary = palette.color(QPalette::PlaceholderText);
    const QColor accent = palette.color(QPalette::Highlight);
    const QColor photo = on ? accent : faded(secondary, 0.75);
    const QColor lines = faded(secondary, 0.55);
    const QColor outline = on ? accent : faded(secondary, 0.6);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF row = QRectF(QPointF(), QSizeF(size)).adjusted(inset, inset, -inset, -inset);
    const qreal photos = placement == InfoPhotoPlacement::middle ? middlePhoto : sidePhoto;
    const int blocks = placement == InfoPhotoPlacement::middle ? 2 : 1;
    const int gaps = placement == InfoPhotoPlacement::middle ? 2 : 1;
    // The row is 32 wide after the insets: 32 - 12 - 2 leaves one line block of 18, and (32 - 10 -
    // 4) / 2 leaves two of 9.
    const qreal lineWidth = (row.width() - photos - gaps * between) / blocks;
    qreal x = row.left();
    // Each call moves x past the block it returns, so the calls below must stand in left-to-right
    // order.
    auto take = [&](qreal width) {
        const QRectF block(x, row.top(), width, row.height());
        x += width + between;
        return block;
    };
    switch (placement) {
    case InfoPhotoPlacement::left:
        photoBlock(painter, take(photos), photo);
        lineBlock(painter, take(lineWidth), lines);
        break;
    case InfoPhotoPlacement::middle:
        lineBlock(painter, take(lineWidth), lines);
        photoBlock(painter, take(photos), photo);
        lineBlock(painter, take(lineWidth), lines);
        break;
    case InfoPhotoPlacement::right:
        lineBlock(painter, take(lineWidth), lines);
        photoBlock(painter, take(photos), photo);
        break;
    }
    QPainterPath frame;
    // The pen straddles the path, so half a unit inwards keeps the whole stroke inside the icon.
    frame.addRoundedRect(QRectF(QPointF(), QSizeF(size)).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    painter.setPen(QPen(outline, 1));
    painter.drawPath(frame);
    painter.restore();
}

QPixmap LayoutIcon::pixmap(const QPalette &palette, qreal ratio) const
{
    QPixmap picture(size * ratio);
    // Set before painting, so paint() can keep to 38 by 26 units: a ratio of 2 gives 76 by 52
    // pixels.
    picture.setDevicePixelRatio(ratio);
    // A new pixmap's contents are undefined until it is filled.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    paint(painter, palette);
    return picture;
}
