/*
 * Draws one Home tile and runs its action on a click. The constructor fixes the tile's texts and
 * availability; after that only the hover flag changes, and each change asks for a repaint.
 * paintEvent picks the glass or the plain card, and both end in paintWords. heightForWidth adds up
 * the same insets, icon and text heights that the painting uses, so a change to one must be made
 * in the other.
 */
#include "Korvelo/Shell/Home/HomeTileView.h"

#include "Korvelo/Common/Controls/Unavailable.h"
#include "Korvelo/ProjectPanel/GlassCard.h"
#include "Korvelo/ProjectPanel/GlassIcon.h"
#include "Korvelo/ProjectPanel/PanelColors.h"
#include "Korvelo/SheetChrome/BarSymbols.h"
#include "Platform/Settings/Defaults.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr qreal inset = 18;
constexpr qreal spacing = 10;
// The strip kept free above the card, into which the glass card rises on hover without being
// clipped.
constexpr qreal lift = 2;
constexpr int leastHeight = 168;
constexpr int preferredWidth = 310;
constexpr qreal symbolSide = 28;
constexpr qreal unavailableOpacity = 0.45;

// Read at each paint, so a repaint is enough to change the look. Counts as on while the setting is
// absent.
bool newLook()
{
    return Defaults::standard().boolValue(QStringLiteral("newLook")).value_or(true);
}

QFont titleFont(const QFont &base)
{
    QFont font = base;
    font.setPointSizeF(17);
    font.setWeight(QFont::DemiBold);
    return font;
}

QColor accent()
{
    return PanelColors::rgb(0.04, 0.52, 1.0);
}

} // namespace

HomeTileView::HomeTileView(HomeTile tile, QWidget *parent)
    : QAbstractButton(parent)
    , m_tile(std::move(tile))
{
    // Reads m_tile, because `tile` was moved from in the initialiser list.
    setAccessibleName(m_tile.title);
    setAccessibleDescription(m_tile.text);
    if (m_tile.whyUnavailable) {
        Unavailable::mark(*this, *m_tile.whyUnavailable);
        // A screen reader reads the description, not the tool tip.
        setAccessibleDescription(*m_tile.whyUnavailable + QLatin1Char(' ') + m_tile.text);
    } else {
        setCursor(Qt::PointingHandCursor);
    }
    // A starting value: HomeView raises it to the height the wrapped words need at the width it
    // gives the tile.
    setMinimumHeight(leastHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // Calling an empty std::function would throw, so a tile without an action ignores the
        // click.
        if (m_tile.action)
            m_tile.action();
    });
}

QRectF HomeTileView::textRect(const QRectF &card) const
{
    return card.adjusted(inset, inset, -inset, -inset);
}

// A long title wraps rather than running past the card's edge.
qreal HomeTileView::titleHeight(const QRectF &text) const
{
    return QFontMetricsF(titleFont(font())).boundingRect(text, Qt::AlignLeft | Qt::TextWordWrap, m_tile.title).height();
}

// Measures both texts wrapped to the width inside the insets: a tile 310 wide leaves 310 - 2 * 18
// = 274 for words. The 10000 is just a height too large to limit the wrapping. The fixed parts
// come to 2 + 36 + 20 = 58 plus the icon; the sum is rounded up so that no part of a line is lost,
// and is at least 168.
int HomeTileView::heightForWidth(int width) const
{
    const QRectF text = textRect(QRectF(0, 0, width, 10000));
    const QRect description = fontMetrics().boundingRect(text.toRect(), Qt::TextWordWrap, m_tile.text);
    const qreal height =
        lift + 2 * inset + GlassIcon::side + 2 * spacing + titleHeight(text) + description.height();
    return std::max(leastHeight, int(std::ceil(height)));
}

QSize HomeTileView::sizeHint() const
{
    return {preferredWidth, heightForWidth(preferredWidth)};
}

void HomeTileView::enterEvent(QEnterEvent *event)
{
    // A greyed tile does not lift: it would look pressable.
    m_hover = isEnabled();
    update();
    QAbstractButton::enterEvent(event);
}

void HomeTileView::leaveEvent(QEvent *event)
{
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void HomeTileView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(unavailableOpacity);
    // The half-point insets put the one-point outline on pixel centres at normal scale, which
    // keeps it sharp. For a tile 310 by 168 the card spans 2.5 to 167.5 from the top; lifted, it
    // spans 0.5 to 165.5 and still fits.
    const QRectF card = QRectF(rect()).adjusted(0.5, lift + 0.5, -0.5, -0.5);
    if (newLook())
        paintGlass(painter, m_hover ? card.translated(0, -lift) : card);
    else
        paintPlain(painter, card);
}

void HomeTileView::paintGlass(QPainter &painter, const QRectF &card) const
{
    GlassCard::paint(painter, card, 16, m_hover, accent());
    GlassIcon::paint(painter, textRect(card).topLeft(), m_tile.symbol);
    paintWords(painter, card, inset + GlassIcon::side + spacing, true);
}

// Hovering brightens this card's fill and outline but does not move it.
void HomeTileView::paintPlain(QPainter &painter, const QRectF &card) const
{
    QPainterPath shape;
    shape.addRoundedRect(card, 12, 12);
    painter.fillPath(shape, PanelColors::white(m_hover ? 0.12 : 0.07));
    painter.setPen(QPen(PanelColors::white(m_hover ? 0.25 : 0.10), 1));
    painter.drawPath(shape);
    const QPixmap symbol = BarSymbols::tinted(m_tile.symbol, {symbolSide, symbolSide}, accent(), devicePixelRatioF());
    if (!symbol.isNull())
        painter.drawPixmap(textRect(card).topLeft(), symbol);
    // Starts the words below GlassIcon::side, not the smaller symbol, so they stand at the same
    // height in both looks and heightForWidth serves both. A missing symbol leaves its space
    // empty.
    paintWords(painter, card, inset + GlassIcon::side + spacing, false);
}

// The title, with a faint shadow on glass, and the description wrapped below it.
void HomeTileView::paintWords(QPainter &painter, const QRectF &card, qreal top, bool shadow) const
{
    // `top` counts from the card's edge, while textRect has already moved down by the inset, so
    // the inset is taken off again.
    const QRectF text = textRect(card).adjusted(0, top - inset, 0, 0);
    const int titleFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
    painter.setFont(titleFont(font()));
    if (shadow) {
        painter.setPen(QColor::fromRgbF(0, 0, 0, 0.3f));
        painter.drawText(text.translated(0, 1), titleFlags, m_tile.title);
    }
    painter.setPen(Qt::white);
    painter.drawText(text, titleFlags, m_tile.title);
    painter.setFont(font());
    painter.setPen(PanelColors::white(0.6));
    // Uses the height of the wrapped title, so a title of two lines pushes the description down
    // instead of running into it.
    painter.drawText(text.adjusted(0, titleHeight(text) + spacing, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                     m_tile.text);
}
