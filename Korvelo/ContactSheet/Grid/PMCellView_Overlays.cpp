#include "Korvelo/ContactSheet/Grid/PMCellView.h"

#include "Korvelo/Common/Appearance/Symbols.h"
#include "Korvelo/Common/Appearance/SystemColors.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <vector>

namespace {

using Symbols::Symbol;

// The shadow of a cell: black at 0.275 under a Gaussian blur of radius 3.5, 1.5 points
// lower than the cell.
constexpr double shadowAlpha = 0.275;
constexpr double shadowSigma = 3.5 / 2;
constexpr double shadowDrop = 1.5;
constexpr int shadowMargin = PMCellView::shadowReach;

// The blurred edge of a box from `start` to `end` along one axis: a Gaussian blur of a
// rectangle is the product of two such profiles, so no image needs blurring.
std::vector<double> profile(int length, double start, double end)
{
    std::vector<double> values(size_t(std::max(length, 0)));
    const double scale = shadowSigma * std::sqrt(2.0);
    for (int i = 0; i < length; ++i) {
        const double x = i + 0.5;
        values[size_t(i)] = 0.5 * (std::erf((x - start) / scale) - std::erf((x - end) / scale));
    }
    return values;
}

QImage shadowImage(QSizeF size, qreal ratio)
{
    const QSizeF outer(size.width() + 2 * shadowMargin, size.height() + 2 * shadowMargin);
    QImage image((outer * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    const std::vector<double> across = profile(image.width(), shadowMargin * ratio, (shadowMargin + size.width()) * ratio);
    const std::vector<double> down = profile(image.height(), (shadowMargin + shadowDrop) * ratio,
                                             (shadowMargin + shadowDrop + size.height()) * ratio);
    for (int y = 0; y < image.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] = qRgba(0, 0, 0, qRound(255 * shadowAlpha * across[size_t(x)] * down[size_t(y)]));
    }
    image.setDevicePixelRatio(ratio);
    return image;
}

void drawSymbol(QPainter &painter, Symbol symbol, const QRectF &rect, const QColor &tint, const QColor &shadow)
{
    const qreal ratio = painter.device()->devicePixelRatioF();
    if (shadow.alpha() > 0) {
        // A soft halo standing in for a blurred shadow without an offset.
        const QPixmap halo = Symbols::pixmap(symbol, rect.size(), shadow, ratio);
        for (const QPointF offset : {QPointF(-0.75, 0), QPointF(0.75, 0), QPointF(0, -0.75), QPointF(0, 0.75)})
            painter.drawPixmap(rect.topLeft() + offset, halo);
    }
    painter.drawPixmap(rect.topLeft(), Symbols::pixmap(symbol, rect.size(), tint, ratio));
}

// Qt's raster engine splits a fill of more than about a hundred spans (a shape some 25
// pixels tall, counting its antialiased edges) into pieces for the global thread pool and
// waits for all of them; on a busy machine that wait for other threads to be scheduled costs
// more than the fill. Filled twice, clipped to an upper and a lower band of whole device
// pixels, each fill stays under that size, and every pixel gets the coverage the whole
// shape gives it. Where logical points do not fall on whole device pixels a band edge could
// split a pixel row, so the shape is filled whole.
void fillInBands(QPainter &painter, const QPainterPath &shape, const QBrush &brush)
{
    const QTransform device = painter.deviceTransform();
    const auto whole = [](qreal value) { return value == std::floor(value); };
    if (device.type() > QTransform::TxScale || !whole(device.m11()) || !whole(device.m22()) || !whole(device.dx())
        || !whole(device.dy())) {
        painter.fillPath(shape, brush);
        return;
    }
    const QRectF rect = shape.boundingRect();
    const QRect bounds = rect.toAlignedRect().adjusted(-2, -2, 2, 2);
    const int middle = int(std::floor(rect.center().y()));
    for (const QRect &band : {QRect(QPoint(bounds.left(), bounds.top()), QPoint(bounds.right(), middle - 1)),
                              QRect(QPoint(bounds.left(), middle), QPoint(bounds.right(), bounds.bottom()))}) {
        painter.save();
        painter.setClipRect(band, Qt::IntersectClip);
        painter.fillPath(shape, brush);
        painter.restore();
    }
}

Symbol symbolOf(PMCellView::HoverButton button)
{
    switch (button) {
    case PMCellView::HoverButton::Preview: return Symbol::Magnifier;
    case PMCellView::HoverButton::RotateLeft: return Symbol::RotateLeft;
    case PMCellView::HoverButton::RotateRight: return Symbol::RotateRight;
    case PMCellView::HoverButton::Info: return Symbol::Info;
    }
    return Symbol::Magnifier;
}

} // namespace

void PMCellView::paintPicture(QPainter &painter) const
{
    const std::optional<QRectF> fitted = fittedPicture();
    if (!fitted)
        return;
    // A thumbnail already scaled to its place (the grid keeps them so) is copied as it is:
    // scaling on every paint is what would make a scroll slow.
    const QSizeF own = picture.deviceIndependentSize();
    if (std::abs(own.width() - fitted->width()) <= 1 && std::abs(own.height() - fitted->height()) <= 1) {
        painter.drawPixmap(fitted->center() - QPointF(own.width() / 2, own.height() / 2), picture);
        return;
    }
    // A larger picture is the grid's stand-in for the moment until its fitted copy is made
    // on a worker, so it is scaled quickly; a smaller one is enlarged smoothly.
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, own.width() < fitted->width());
    painter.drawPixmap(*fitted, picture, QRectF(picture.rect()));
    painter.restore();
}

void PMCellView::paintHoverButtons(QPainter &painter) const
{
    const QPen border(QColor::fromRgbF(1, 1, 1, 0.35f), 0.5);
    const QColor fill = QColor::fromRgbF(0.12f, 0.12f, 0.12f, 0.72f);
    for (HoverButton button : {HoverButton::Preview, HoverButton::RotateLeft, HoverButton::RotateRight, HoverButton::Info}) {
        const QRectF rect = hoverButtonRect(button);
        QPainterPath circle;
        circle.addEllipse(rect);
        fillInBands(painter, circle, fill);
        // The thin outline is stroked whole: a clip moves where the stroker starts its
        // lines, and with it their pixels.
        painter.strokePath(circle, border);
        const QSizeF glyph(13, 13);
        drawSymbol(painter, symbolOf(button), QRectF(rect.center() - QPointF(6.5, 6.5), glyph), Qt::white,
                   Qt::transparent);
    }
}

void PMCellView::paintMarks(QPainter &painter) const
{
    const QColor shadow = QColor::fromRgbF(0, 0, 0, 0.4f);
    if (const std::optional<QRectF> dot = markRect(Mark::Uploaded)) {
        QPainterPath circle;
        circle.addEllipse(dot->adjusted(0.5, 0.5, -0.5, -0.5));
        painter.fillPath(circle, SystemColors::green());
        painter.strokePath(circle, QPen(Qt::white, 1));
    }
    if (const std::optional<QRectF> seal = markRect(Mark::Credentials))
        paintSeal(painter, *seal);
    if (const std::optional<QRectF> mark = markRect(Mark::LiveRequest))
        drawSymbol(painter, Symbol::PaperPlane, *mark, SystemColors::blue(), QColor::fromRgbF(1, 1, 1, 0.45f));
    if (const std::optional<QRectF> mark = markRect(Mark::Crop))
        drawSymbol(painter, Symbol::Crop, *mark, Qt::white, shadow);
}

void PMCellView::paintSeal(QPainter &painter, const QRectF &rect) const
{
    using Provenance::State;
    const State state = credentials->state;
    const QColor tint = state == State::interim ? SystemColors::orange()
                        : state == State::trusted ? SystemColors::green()
                        : state == State::invalid ? SystemColors::red()
                                                  : SystemColors::grey();
    drawSymbol(painter, state == State::invalid ? Symbol::CrossSeal : Symbol::CheckSeal, rect, tint,
               QColor::fromRgbF(0, 0, 0, 0.4f));
}

void PMCellView::paintShadow(QPainter &painter, QSizeF size)
{
    const qreal ratio = painter.device()->devicePixelRatioF();
    // Numbers rather than a formatted text: a key is made for every cell on every frame.
    static QHash<std::pair<std::pair<double, double>, qreal>, QPixmap> cache;
    const std::pair key(std::pair(size.width(), size.height()), ratio);
    auto found = cache.find(key);
    if (found == cache.end()) {
        if (cache.size() > 8)
            cache.clear();
        found = cache.insert(key, QPixmap::fromImage(shadowImage(size, ratio)));
    }
    // Only the rim shows: the cell covers the rest, so the middle is never blended.
    const QPixmap &shadow = *found;
    const double m = shadowMargin;
    const double w = size.width() + 2 * m;
    const double h = size.height() + 2 * m;
    const auto strip = [&](const QRectF &rect) {
        painter.drawPixmap(rect.translated(-m, -m), shadow, QRectF(rect.topLeft() * ratio, rect.size() * ratio));
    };
    strip(QRectF(0, 0, w, m));
    strip(QRectF(0, h - m, w, m));
    strip(QRectF(0, m, m, h - 2 * m));
    strip(QRectF(w - m, m, m, h - 2 * m));
}
