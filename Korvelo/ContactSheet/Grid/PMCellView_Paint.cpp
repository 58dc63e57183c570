#include "Korvelo/ContactSheet/Grid/PMCellView.h"

#include "Korvelo/Common/Appearance/ColorClassSwatches.h"
#include "Korvelo/ContactSheet/Grid/Finish.h"
#include "Korvelo/ContactSheet/Grid/PMColors.h"
#include "Korvelo/ContactSheet/Grid/SheetLook.h"
#include "Korvelo/ContactSheet/Grid/StackMark.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>

namespace {

const QString card = QStringLiteral("card");
const QString label = QStringLiteral("label");

QFont font(double pixels, QFont::Weight weight)
{
    QFont result = QApplication::font();
    result.setPixelSize(int(pixels));
    result.setWeight(weight);
    return result;
}

const QFont &labelFont()
{
    static const QFont result = font(11, QFont::Normal);
    return result;
}

const QFont &badgeFont()
{
    static const QFont result = font(10, QFont::Bold);
    return result;
}

const QFontMetricsF &labelMetrics()
{
    static const QFontMetricsF result(labelFont());
    return result;
}

const QFontMetricsF &badgeMetrics()
{
    static const QFontMetricsF result(badgeFont());
    return result;
}

// What one laid-out line can't show as drawText shows it: line breaks start new lines there,
// and tabs become spaces.
bool isOneLine(const QString &text)
{
    return std::none_of(text.cbegin(), text.cend(), [](QChar c) {
        return c == u'\n' || c == u'\r' || c == u'\t' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
    });
}

// A one-line text laid out in the label font, and its advance.
struct LaidOutLine
{
    std::shared_ptr<const QTextLayout> layout;
    double advance = 0;
};

// `text` laid out once, as drawText lays out a line it does not wrap. A scroll draws the same
// lines on every frame, and shaping a text costs far more than drawing its glyphs; the
// advance is read from the same layout, so a new name is shaped once, not once to measure
// it and again to draw it. The font never changes, so a layout never goes stale; the bound
// keeps a long scroll from keeping every line.
const LaidOutLine &laidOut(const QString &text)
{
    static QHash<QString, LaidOutLine> lines;
    if (const auto found = lines.constFind(text); found != lines.constEnd())
        return *found;
    if (lines.size() >= 4096)
        lines.clear();
    auto layout = std::make_shared<QTextLayout>(text, labelFont());
    layout->setCacheEnabled(true);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    line.setLineWidth(0x01000000);
    layout->endLayout();
    const double advance = line.horizontalAdvance();
    return *lines.insert(text, LaidOutLine{std::move(layout), advance});
}

// The advance of a text in the label font.
double labelAdvance(const QString &text)
{
    return isOneLine(text) ? laidOut(text).advance : labelMetrics().horizontalAdvance(text);
}

// `text` truncated in the middle to `width`, once per text and width: truncating shapes the
// text again, and the same lines are drawn on every frame. The bound keeps a long scroll
// from keeping every line.
const QString &elided(const QString &text, double width)
{
    static QHash<std::pair<QString, double>, QString> shown;
    const std::pair key(text, width);
    if (const auto found = shown.constFind(key); found != shown.constEnd())
        return *found;
    if (shown.size() >= 4096)
        shown.clear();
    return *shown.insert(key, labelMetrics().elidedText(text, Qt::ElideMiddle, width));
}

// A label line as drawText(rect, alignment | Qt::AlignTop) draws it, truncated in the middle
// to the rectangle's width. Left or centred.
void drawLabelLine(QPainter &painter, const QRectF &rect, Qt::Alignment alignment, const QString &text)
{
    if (!isOneLine(text)) {
        const bool fits = labelAdvance(text) <= rect.width();
        painter.drawText(rect, alignment | Qt::AlignTop,
                         fits ? text : labelMetrics().elidedText(text, Qt::ElideMiddle, rect.width()));
        return;
    }
    const LaidOutLine *line = &laidOut(text);
    // Most texts fit, and eliding them anyway would shape each once more.
    if (line->advance > rect.width())
        line = &laidOut(elided(text, rect.width()));
    const double x = alignment & Qt::AlignHCenter ? rect.left() + (rect.width() - line->advance) / 2 : rect.left();
    // drawText clips what reaches past its rectangle.
    const bool clips = !rect.contains(QRectF(x, rect.top(), line->advance, labelMetrics().height()));
    if (clips) {
        painter.save();
        painter.setClipRect(rect, Qt::IntersectClip);
    }
    line->layout->draw(&painter, QPointF(x, rect.top()));
    if (clips)
        painter.restore();
}

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

QColor white(double alpha)
{
    return QColor::fromRgbF(1, 1, 1, float(alpha));
}

QColor black(double alpha)
{
    return QColor::fromRgbF(0, 0, 0, float(alpha));
}

void fillGradient(QPainter &painter, const QRectF &rect, const QColor &top, const QColor &bottom)
{
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    painter.fillRect(rect, gradient);
}

void line(QPainter &painter, double x, double y, double width, const QColor &color)
{
    painter.fillRect(QRectF(x, y, width, 1), color);
}

// The rating star: a five-pointed star about as large as the bold 10-point glyph, drawn
// as a shape so that it looks the same whatever fonts the machine has.
const QPainterPath &starShape()
{
    static const QPainterPath path = [] {
        QPainterPath star;
        for (int i = 0; i < 10; ++i) {
            const double angle = M_PI * i / 5;
            const double radius = i % 2 ? 1.95 : 4.6;
            const QPointF point(radius * std::sin(angle), -radius * std::cos(angle) + 0.4);
            i ? star.lineTo(point) : star.moveTo(point);
        }
        star.closeSubpath();
        return star;
    }();
    return path;
}

// What a sprite looks like: which part, its size in points, the colours and switches it is
// drawn with, and the device pixel ratio. Numbers rather than a formatted text: a key is
// made for every cell on every frame.
struct SpriteKey
{
    enum class Part { Background, Pill, Stars, TagBox } part;
    double width;
    double height;
    std::array<QRgb, 3> colours;
    int state; // the part's own switches, packed
    qreal ratio = 1;

    bool operator==(const SpriteKey &) const = default;
};

size_t qHash(const SpriteKey &key, size_t seed = 0)
{
    return qHashMulti(seed, int(key.part), key.width, key.height, key.colours[0], key.colours[1], key.colours[2],
                      key.state, key.ratio);
}

// Parts that look the same in many cells (backgrounds, pills) and cost the most to fill,
// with their gradients and rounded edges: each is drawn once into a pixmap and then
// copied. A handful of sizes and colours are in use at a time.
//
// An `opaque` part paints every pixel of its size in opaque colours, so its pixmap keeps no
// alpha channel: copying it is then a plain copy of its rows, where a pixmap with alpha is
// blended pixel by pixel although every pixel is opaque. A size that ends within a device
// pixel leaves that edge part-covered, so it keeps the alpha channel.
const QPixmap &sprite(QPainter &target, SpriteKey key, bool opaque, const std::function<void(QPainter &)> &draw)
{
    static QHash<SpriteKey, QPixmap> cache;
    key.ratio = target.device()->devicePixelRatioF();
    auto found = cache.find(key);
    if (found != cache.end())
        return *found;
    // Placed parts come in up to 16 fractions of a pixel each.
    if (cache.size() >= 512)
        cache.clear();
    const QSizeF size(key.width, key.height);
    const QSize pixels = (size * key.ratio).toSize();
    const bool whole = opaque && QSizeF(pixels) == size * key.ratio;
    QImage image(pixels, whole ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(key.ratio);
    image.fill(whole ? Qt::black : Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    painter.end();
    return *cache.insert(key, QPixmap::fromImage(std::move(image)));
}

// Small antialiased parts of every cell (the stars, the tag box), whose shapes cost far more
// to fill than to copy: each is drawn once into a sprite for its look and for where `bounds`
// falls within a device pixel (in quarters), then copied onto whole device pixels, so that
// the copy lies where drawing the part there would put it. `draw` draws in the cell's
// coordinates. Scaled, turned or sheared by the painter itself, the part is drawn as it is.
void drawPlaced(QPainter &painter, SpriteKey key, const QRectF &bounds, const std::function<void(QPainter &)> &draw)
{
    const QTransform device = painter.deviceTransform();
    if (painter.worldTransform().type() > QTransform::TxTranslate || device.type() > QTransform::TxScale) {
        draw(painter);
        return;
    }
    const QPointF corner = device.map(bounds.topLeft());
    QPoint whole(int(std::floor(corner.x())), int(std::floor(corner.y())));
    QPoint quarters(qRound((corner.x() - whole.x()) * 4), qRound((corner.y() - whole.y()) * 4));
    whole += QPoint(quarters.x() / 4, quarters.y() / 4);
    quarters = QPoint(quarters.x() % 4, quarters.y() % 4);
    key.width = bounds.width() + 1;
    key.height = bounds.height() + 1;
    key.state = key.state << 4 | quarters.x() << 2 | quarters.y();
    const QPointF shift(quarters.x() / 4.0 / device.m11(), quarters.y() / 4.0 / device.m22());
    const QPixmap &copy = sprite(painter, key, false, [&](QPainter &p) {
        p.translate(shift - bounds.topLeft());
        draw(p);
    });
    painter.drawPixmap(device.inverted().map(QPointF(whole)), copy);
}

} // namespace

QString PMCellView::badge() const
{
    if (stackCount >= 2)
        return QStringLiteral("×%1").arg(stackCount);
    if (duration) {
        QString text = QStringLiteral("▶ ") + *duration;
        // Spaces and tabs only: trimmed() would also take line breaks and other blanks.
        while (!text.isEmpty() && (text.back() == u' ' || text.back() == u'\t'))
            text.chop(1);
        return text;
    }
    return {};
}

void PMCellView::paint(QPainter &painter) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    paintBackground(painter);
    paintText(painter);
    paintPill(painter);
    paintStars(painter);
    paintTagBox(painter);
    paintPicture(painter);
    if (picture.isNull() && noPicture)
        paintNoPictureNote(painter);
    if (hovering)
        paintHoverButtons(painter);
    else
        paintMarks(painter);
    painter.restore();
}

void PMCellView::paintBackground(QPainter &painter) const
{
    const SpriteKey key{SpriteKey::Part::Background,
                        size.width(),
                        size.height(),
                        {SheetLook::color(card).rgb(), SheetLook::color(QStringLiteral("selected")).rgb(),
                         SheetLook::color(label).rgb()},
                        int(labels.size()) << 2 | int(selected) << 1 | int(Finish::on())};
    painter.drawPixmap(QPointF(0, 0), sprite(painter, key, true, [this](QPainter &p) { drawBackground(p); }));
}

void PMCellView::drawBackground(QPainter &painter) const
{
    const double w = size.width();
    const double h = size.height();
    const double band = labelBandHeight(int(labels.size()));
    const QRectF foot(0, h - band, w, band);
    if (!Finish::on()) {
        painter.fillRect(QRectF(QPointF(), size), SheetLook::color(selected ? QStringLiteral("selected") : card));
        painter.fillRect(foot, SheetLook::color(label));
        return;
    }
    const QColor cardColor = SheetLook::color(card);
    const QColor base = selected ? SheetLook::color(QStringLiteral("selected"))
                        : SheetLook::isStandardShade(card) ? Finish::toward(cardColor, 0x25272B)
                                                           : cardColor;
    if (selected)
        fillGradient(painter, QRectF(QPointF(), size), Finish::shade(base, 0.06), Finish::shade(base, -0.08));
    else
        fillGradient(painter, QRectF(QPointF(), size), Finish::shade(base, 0.15), Finish::shade(base, -0.13));
    const QColor labelColor = SheetLook::isStandardShade(label) ? Finish::toward(SheetLook::color(label), 0x1F2024)
                                                                : SheetLook::color(label);
    if (selected) {
        fillGradient(painter, foot, Finish::shade(labelColor, 0.03), Finish::shade(labelColor, -0.08));
    } else {
        fillGradient(painter, foot, Finish::shade(labelColor, 0.07), Finish::shade(labelColor, -0.15));
        line(painter, 0, foot.top(), w, black(0.16));
        line(painter, 0, foot.top() + 1, w, white(0.035));
    }
    line(painter, 0, 0, w, white(selected ? 0.275 : 0.09));
    line(painter, 0, h - 1, w, black(0.175));
}

// A grey cell alone would read as a picture still loading.
void PMCellView::paintNoPictureNote(QPainter &painter) const
{
    painter.setFont(labelFont());
    painter.setPen(SheetLook::color(QStringLiteral("text")));
    painter.drawText(pictureArea().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap, noPictureNote());
}

void PMCellView::paintText(QPainter &painter) const
{
    const double w = size.width();
    const double y0 = size.height() - labelBandHeight(int(labels.size())) + 3;
    const QString badge = this->badge();
    const double badgeWidth = badge.isEmpty() ? 0 : badgeMetrics().horizontalAdvance(badge) + 8;
    const double space = badge.isEmpty() ? w - 12 : w - 12 - (badgeWidth + 4);
    const double nameAdvance = labelAdvance(name);
    const double nameWidth = std::clamp(nameAdvance, 0.0, std::max(space, 0.0));
    const double x = badge.isEmpty() ? (w - nameWidth) / 2 : (w - (nameWidth + badgeWidth + 4)) / 2;

    painter.setFont(labelFont());
    painter.setPen(SheetLook::color(QStringLiteral("text")));
    drawLabelLine(painter, QRectF(x, y0, nameWidth + 1, 14), Qt::AlignLeft, name);
    for (int k = 1; k <= labels.size(); ++k)
        drawLabelLine(painter, QRectF(4, y0 + 14 * k, w - 8, 14), Qt::AlignHCenter, labels.at(k - 1));
    if (badge.isEmpty())
        return;
    const QRectF pill(x + nameWidth + 4, y0 + 0.5, badgeWidth, 13);
    QPainterPath outline;
    outline.addRoundedRect(pill, 6.5, 6.5);
    painter.fillPath(outline, black(0.55));
    painter.setFont(badgeFont());
    painter.setPen(Qt::white);
    painter.drawText(QRectF(pill.left() + 4, pill.top(), badgeWidth, 13), Qt::AlignLeft | Qt::AlignTop, badge);
}

void PMCellView::paintPill(QPainter &painter) const
{
    const QRectF pill = pillRect();
    const QColor color = ColorClassSwatches::swatch(colorClass).value_or(PMColors::emptyPill());
    // A margin for the outline's antialiased edge.
    const QSizeF spriteSize = pill.size() + QSizeF(2, 2);
    const SpriteKey key{SpriteKey::Part::Pill, spriteSize.width(), spriteSize.height(), {color.rgb(), 0, 0}, int(Finish::on())};
    painter.drawPixmap(pill.topLeft() - QPointF(1, 1), sprite(painter, key, false, [&](QPainter &p) {
                           drawPill(p, pill.translated(-pill.topLeft() + QPointF(1, 1)), color);
                       }));
    const QPen ring(black(0.45), 0.75);
    for (int j = 0; j < std::min<qsizetype>(4, insideColors.size()); ++j) {
        const std::optional<QColor> swatch = ColorClassSwatches::swatch(insideColors.at(j));
        if (!swatch)
            continue;
        QPainterPath dot;
        dot.addEllipse(QRectF(pill.right() - 11 - 9 * j, pill.center().y() - 3.5, 7, 7));
        painter.fillPath(dot, *swatch);
        painter.strokePath(dot, ring);
    }
}

void PMCellView::drawPill(QPainter &painter, const QRectF &pill, const QColor &color)
{
    QPainterPath outline;
    outline.addRoundedRect(pill, 6, 6);
    if (!Finish::on()) {
        painter.fillPath(outline, color);
        return;
    }
    painter.save();
    painter.setClipPath(outline);
    fillGradient(painter, pill, Finish::shade(color, 0.16), Finish::shade(color, -0.08));
    line(painter, pill.left(), pill.top(), pill.width(), white(0.14));
    painter.restore();
    painter.strokePath(outline, QPen(black(0.125), 0.5));
}

void PMCellView::paintStars(QPainter &painter) const
{
    const int shown = std::clamp(rating, 0, 5);
    const bool greyFirst = rating == 0 && insideRating > 0;
    const SpriteKey key{SpriteKey::Part::Stars, 0, 0, {PMColors::star().rgba(), StackMark::grey().rgba(), 0}, shown << 1 | int(greyFirst)};
    // A margin for the shapes' antialiased edges.
    const QRectF bounds = starRect(0).united(starRect(4)).adjusted(-1, -1, 1, 1);
    drawPlaced(painter, key, bounds, [this](QPainter &p) { drawStars(p); });
}

void PMCellView::drawStars(QPainter &painter) const
{
    for (int i = 0; i < 5; ++i) {
        const QRectF rect = starRect(i);
        if (i < rating || (rating == 0 && i == 0 && insideRating > 0)) {
            painter.fillPath(starShape().translated(rect.center()), i < rating ? PMColors::star() : StackMark::grey());
        } else {
            QPainterPath dot;
            dot.addEllipse(rect.center(), 1.25, 1.25);
            painter.fillPath(dot, withAlpha(PMColors::star(), 0.55));
        }
    }
}

void PMCellView::paintTagBox(QPainter &painter) const
{
    const SpriteKey key{SpriteKey::Part::TagBox, 0, 0, {0, 0, 0}, int(tagged) << 1 | int(Finish::on())};
    drawPlaced(painter, key, tagRect().adjusted(-2, -2, 2, 2), [this](QPainter &p) { drawTagBox(p); });
}

void PMCellView::drawTagBox(QPainter &painter) const
{
    const QRectF box = tagRect();
    QPainterPath outline;
    outline.addRoundedRect(box, 3, 3);
    if (Finish::on()) {
        QLinearGradient gradient(box.topLeft(), box.bottomLeft());
        gradient.setColorAt(0, Qt::white);
        gradient.setColorAt(1, QColor::fromRgbF(0.93f, 0.93f, 0.93f));
        painter.fillPath(outline, gradient);
    } else {
        painter.fillPath(outline, Qt::white);
    }
    painter.strokePath(outline, QPen(QColor::fromRgbF(0.55f, 0.55f, 0.55f), 0.5));
    if (!tagged)
        return;
    // The heavy check mark, drawn as a stroke where the 11-point glyph would sit.
    QPainterPath check;
    check.moveTo(box.left() + 3, box.top() + 6.8);
    check.lineTo(box.left() + 5.6, box.top() + 9.6);
    check.lineTo(box.left() + 10.2, box.top() + 3.4);
    painter.strokePath(check, QPen(Qt::black, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}
