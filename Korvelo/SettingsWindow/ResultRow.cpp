/*
 * Paints one search result by hand as a rounded card: tile on the left, two or three lines of
 * text, chevron on the right. The constructor gives the same texts to assistive technology, which
 * can't read painted ones. sizeHint and paintEvent work out the lines separately from the same
 * fonts and gaps, so a change to a factor or a gap in one must be made in the other.
 */
#include "Korvelo/SettingsWindow/ResultRow.h"

#include "Korvelo/SettingsWindow/PageTile.h"
#include "Korvelo/SettingsWindow/SettingsColors.h"
#include "Korvelo/SheetChrome/BarSymbols.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int padding = 8;
constexpr int tileSide = 20;
constexpr int gap = 10;

} // namespace

ResultRow::ResultRow(SettingsEntry entry, QWidget *parent)
    : QAbstractButton(parent)
    , m_entry(std::move(entry))
{
    setText(m_entry.title);
    setAccessibleName(m_entry.title);
    setAccessibleDescription(m_entry.detail.isEmpty() ? placeLine() : m_entry.detail + QLatin1Char('\n') + placeLine());
    setCursor(Qt::PointingHandCursor);
    // Reached with Tab but not by clicking, so a click on a row leaves the keyboard focus where it
    // was.
    setFocusPolicy(Qt::TabFocus);
}

QString ResultRow::placeLine() const
{
    const QString page = SettingsPages::title(m_entry.page);
    return m_entry.pm.isEmpty() ? page : page + QStringLiteral("  ·  ") + m_entry.pm;
}

QFont ResultRow::smaller(qreal factor) const
{
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * factor);
    return small;
}

QSize ResultRow::sizeHint() const
{
    // Each line takes its height plus 2, as in paintEvent, hence 4 for the title and the place
    // line. With heights of 16 and 13, and 14 for a detail, that is 33 + 16 = 49, and 65 with the
    // padding above and below.
    int lines = fontMetrics().height() + QFontMetrics(smaller(0.8)).height() + 4;
    if (!m_entry.detail.isEmpty())
        lines += QFontMetrics(smaller(0.85)).height() + 2;
    return QSize(400, std::max(tileSide, lines) + 2 * padding);
}

void ResultRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor primary = palette().color(QPalette::WindowText);
    QPainterPath background;
    background.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(background, SettingsColors::faded(primary, 0.05));

    PageTile::paint(painter, QRectF(padding, padding, tileSide, tileSide), m_entry.page, 5, 10);
    const int chevron = 12;
    const int left = padding + tileSide + gap;
    // What is left between tile and chevron: in a row 400 wide, `left` is 38 and the text gets 400
    // - 38 - 8 - 12 - 10 = 332. Longer text ends in an ellipsis.
    const int width = this->width() - left - padding - chevron - gap;
    int y = padding;
    // Draws one line and moves `y` down past it, so the order of the calls is the order on the
    // card.
    auto line = [&](const QString &text, const QFont &font, const QColor &colour) {
        painter.setFont(font);
        painter.setPen(colour);
        const QFontMetrics metrics(font);
        painter.drawText(QRect(left, y, width, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(text, Qt::ElideRight, width));
        y += metrics.height() + 2;
    };
    line(m_entry.title, font(), primary);
    if (!m_entry.detail.isEmpty())
        line(m_entry.detail, smaller(0.85), SettingsColors::faded(primary, 0.6));
    line(placeLine(), smaller(0.8), SettingsColors::faded(primary, 0.35));

    const qreal ratio = devicePixelRatioF();
    const QPixmap arrow = BarSymbols::tinted(QStringLiteral("chevron.right"), QSizeF(chevron, chevron),
                                             SettingsColors::faded(primary, 0.35), ratio);
    const QRectF arrowBox(this->width() - padding - chevron, (height() - chevron) / 2.0, chevron, chevron);
    // The source rectangle is in the pixmap's own pixels, which outnumber the 12 points of the box
    // on a dense screen. Without a pixmap the character is drawn in the font and colour left by
    // the place line.
    if (!arrow.isNull())
        painter.drawPixmap(arrowBox, arrow, QRectF(QPointF(), QSizeF(arrow.size())));
    else
        painter.drawText(arrowBox, Qt::AlignCenter, QStringLiteral("›"));
}
