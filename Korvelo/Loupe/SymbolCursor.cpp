/*
 * Makes cursors by painting a white symbol over a blurred black copy of itself. cursor() looks in
 * its cache first and only on a miss runs make(), which gets the copy from shadow() and paints the
 * symbol at the same margin, so the two line up.
 */
#include "Korvelo/Loupe/SymbolCursor.h"

#include <QHash>
#include <QPainter>

namespace SymbolCursor {

namespace {

constexpr double symbolSize = 18;
constexpr double margin = 2;
constexpr double hotSpot = 0.42;

// The symbol in black, blurred by two points.
QImage shadow(Symbols::Symbol symbol, qreal ratio)
{
    const QSizeF size(symbolSize + 2 * margin, symbolSize + 2 * margin);
    QImage image((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.drawPixmap(QPointF(margin, margin), Symbols::pixmap(symbol, QSizeF(symbolSize, symbolSize), Qt::black, ratio));
    painter.end();
    // A box blur, three passes of one point each way, stands for a Gaussian of radius 2.
    QImage blurred = image;
    // One point in device pixels, at least 1: a ratio of 2 averages a box of 5 by 5 pixels.
    const int reach = qMax(1, qRound(ratio));
    for (int pass = 0; pass < 3; ++pass) {
        // Each pass writes to a fresh image, so no average reads pixels already blurred in the
        // same pass.
        QImage next(blurred.size(), blurred.format());
        next.setDevicePixelRatio(ratio);
        for (int y = 0; y < blurred.height(); ++y)
            for (int x = 0; x < blurred.width(); ++x) {
                int sum = 0;
                int count = 0;
                // Pixels outside the image count in neither sum nor count, so a corner at reach 1
                // divides by 4. The pixel itself is always valid, so count is never 0.
                for (int dy = -reach; dy <= reach; ++dy)
                    for (int dx = -reach; dx <= reach; ++dx)
                        if (blurred.valid(x + dx, y + dy)) {
                            sum += qAlpha(blurred.pixel(x + dx, y + dy));
                            ++count;
                        }
                next.setPixel(x, y, qRgba(0, 0, 0, sum / count));
            }
        blurred = next;
    }
    return blurred;
}

QCursor make(Symbols::Symbol symbol, qreal ratio)
{
    const double side = symbolSize + 2 * margin;
    QPixmap image(QSize(qRound(side * ratio), qRound(side * ratio)));
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.drawImage(QPointF(0, 0), shadow(symbol, ratio));
    painter.drawPixmap(QPointF(margin, margin), Symbols::pixmap(symbol, QSizeF(symbolSize, symbolSize), Qt::white, ratio));
    painter.end();
    // The hot spot is in points, not device pixels: 22 * 0.42 = 9.24 gives 9 at every ratio.
    return QCursor(image, qRound(side * hotSpot), qRound(side * hotSpot));
}

} // namespace

// The reference points into the cache, and a later call that inserts may move its entries: copy
// the cursor to keep it.
const QCursor &cursor(Symbols::Symbol symbol, qreal ratio)
{
    static QHash<QPair<int, qreal>, QCursor> made;
    const QPair<int, qreal> key(int(symbol), ratio);
    auto found = made.find(key);
    if (found == made.end())
        found = made.insert(key, make(symbol, ratio));
    return *found;
}

} // namespace SymbolCursor
