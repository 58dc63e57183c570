/*
 * Shows either one inline completion or a list of rows, and whether m_rows is empty decides which:
 * size, painting and clicks all branch on it. showInline() and showList() each clear the other's
 * content, then resize and repaint the popup. Placing it and making it visible is left to its
 * owner, as is acting on rowClicked().
 */
#include "Korvelo/MetadataWindows/SuggestionPopup.h"

#include "Korvelo/Common/Appearance/SystemColors.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr int minListWidth = 260;
constexpr int maxWidth = 620;
constexpr int rowPadX = 6;
constexpr int rowPadY = 2;
constexpr int inlinePadX = 5;
constexpr int inlinePadY = 2;
constexpr double corner = 4;

// Takes the font by value, so the caller's own stays as it was.
QFont pointFont(QFont font, double points, bool bold = false)
{
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

} // namespace

SuggestionPopup::SuggestionPopup(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAccessibleName(QStringLiteral("Suggestions"));
    // An explicit hide() keeps the popup hidden when its parent is shown; otherwise a child
    // appears along with it.
    hide();
}

void SuggestionPopup::showInline(const QString &rest)
{
    m_inline = rest;
    m_rows.clear();
    setAccessibleDescription(QStringLiteral("…") + rest);
    resize(sizeHint());
    // Needed besides resize(), which causes no repaint when the new text happens to give the same
    // size.
    update();
}

void SuggestionPopup::showList(const QList<FieldMemory::Completion> &rows, int pick, double points)
{
    m_inline.clear();
    m_rows = rows;
    // A pick beyond the end lands on the last row: with three rows, 7 becomes 2.
    m_pick = std::clamp(pick, 0, int(rows.size()) - 1);
    m_points = points;
    setAccessibleDescription(rows.value(m_pick).full);
    resize(sizeHint());
    update();
}

QFont SuggestionPopup::rowFont() const
{
    return pointFont(font(), m_points);
}

int SuggestionPopup::rowHeight() const
{
    return QFontMetrics(rowFont()).height() + 2 * rowPadY;
}

// In a list the widest row sets the width, within limits: 100 gives 112 and is raised to 260, 300
// gives 312, and 700 gives 712 and is cut to 620. Five rows of height 18 make it 90 high.
QSize SuggestionPopup::sizeHint() const
{
    if (!m_rows.isEmpty()) {
        const QFontMetrics metrics(rowFont());
        int widest = 0;
        for (const FieldMemory::Completion &row : m_rows)
            widest = std::max(widest, metrics.horizontalAdvance(row.full));
        return {std::clamp(widest + 2 * rowPadX, minListWidth, maxWidth), int(m_rows.size()) * rowHeight()};
    }
    const QFontMetrics cap(pointFont(font(), 9, true));
    const QFontMetrics text(pointFont(font(), 11));
    // The 8 is the key cap's padding, 4 on either side of "Tab", and the 4 is the gap before the
    // text. paintInline() repeats these numbers, so change them together.
    const int width = cap.horizontalAdvance(QStringLiteral("Tab")) + 8 + 4
                      + text.horizontalAdvance(QStringLiteral("…") + m_inline) + 2 * inlinePadX;
    return {std::min(width, maxWidth), std::max(cap.height() + 2, text.height()) + 2 * inlinePadY};
}

void SuggestionPopup::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_rows.isEmpty())
        paintInline(painter);
    else
        paintList(painter);
}

void SuggestionPopup::paintInline(QPainter &painter)
{
    QColor fill = palette().color(QPalette::Window);
    fill.setAlphaF(0.97);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), corner, corner);

    const QFont capFont = pointFont(font(), 9, true);
    const QFont textFont = pointFont(font(), 11);
    const QFontMetrics capMetrics(capFont);
    const QFontMetrics textMetrics(textFont);
    // The cap and the completion differ in font size but share this baseline. With ascents of 9
    // and 12 it lies at 2 + max(10, 12) = 14, and the cap's frame starts at 14 - 9 - 1 = 4.
    const int baseline = inlinePadY + std::max(capMetrics.ascent() + 1, textMetrics.ascent());
    const QRectF cap(inlinePadX, baseline - capMetrics.ascent() - 1,
                     capMetrics.horizontalAdvance(QStringLiteral("Tab")) + 8, capMetrics.height() + 2);
    QColor capLine = SystemColors::secondaryLabel();
    capLine.setAlphaF(capLine.alphaF() * 0.5);
    painter.setPen(QPen(capLine, 1));
    painter.setBrush(Qt::NoBrush);
    // Half a pixel inwards, the centre of a one-pixel line falls on whole pixels and stays sharp.
    painter.drawRoundedRect(cap.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    painter.setFont(capFont);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QPointF(cap.left() + 4, baseline), QStringLiteral("Tab"));
    painter.setFont(textFont);
    painter.setPen(palette().color(QPalette::PlaceholderText));
    // At the hinted size this leaves exactly the text's own width, so the ellipsis at the end
    // appears only when the popup was held to maxWidth.
    const QString text = textMetrics.elidedText(QStringLiteral("…") + m_inline, Qt::ElideRight,
                                                int(width() - cap.right() - 4 - inlinePadX));
    painter.drawText(QPointF(cap.right() + 4, baseline), text);
}

void SuggestionPopup::paintList(QPainter &painter)
{
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), corner, corner);
    painter.fillPath(outline, palette().color(QPalette::Base));
    // Clips the highlight, a plain rectangle, to the rounded corners when the first or last row is
    // picked.
    painter.setClipPath(outline);
    const int height = rowHeight();
    const QFontMetrics metrics(rowFont());
    painter.setFont(rowFont());
    for (int row = 0; row < m_rows.size(); ++row) {
        const QRect area(0, row * height, width(), height);
        const bool picked = row == m_pick;
        if (picked) {
            QColor accent = palette().color(QPalette::Highlight);
            accent.setAlphaF(0.85);
            painter.fillRect(area, accent);
        }
        painter.setPen(picked ? QColor(Qt::white) : palette().color(QPalette::Text));
        // Rows wider than the popup less its padding are shortened, at most 620 - 12 = 608; the
        // accessible description keeps the picked row's full text.
        const QString text = metrics.elidedText(m_rows[row].full, Qt::ElideRight, width() - 2 * rowPadX);
        painter.drawText(area.adjusted(rowPadX, 0, -rowPadX, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
    }
    // The border is drawn last and unclipped: the clip would cut off the outer half of its line,
    // and the highlight would cover it if it came first.
    painter.setClipping(false);
    QColor line = SystemColors::grey();
    line.setAlphaF(0.4);
    painter.setPen(QPen(line, 1));
    painter.drawPath(outline);
}

// The press is accepted in either mode, so it doesn't travel on to the parent widget.
void SuggestionPopup::mousePressEvent(QMouseEvent *event)
{
    if (m_rows.isEmpty())
        return event->accept(); // the inline completion is taken by Tab only
    // Rows have equal heights and start at the top, so a press at y = 40 with rows of 18 hits row
    // 2. The check below ignores a press under the last row, should the popup be taller than its
    // rows.
    const int row = int(event->position().y()) / rowHeight();
    if (row >= 0 && row < m_rows.size())
        emit rowClicked(row);
    event->accept();
}
