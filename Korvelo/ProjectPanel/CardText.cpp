/*
 * Measures and paints a card's two texts. cardHeight asks height for the text's extent at the
 * width textRect leaves, and paint breaks the caption through the same captionLinesIn, so measured
 * and drawn lines agree as long as both get the same width and caption.
 */
#include "Korvelo/ProjectPanel/CardText.h"

#include "Korvelo/ProjectPanel/AppFonts.h"
#include "Korvelo/ProjectPanel/PanelColors.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace CardText {

namespace {

constexpr qreal lineSpacing = 2;
constexpr int captionLines = 2;

QFont titleFont()
{
    return AppFonts::system(14, QFont::DemiBold);
}

QFont captionFont()
{
    return AppFonts::system(12, QFont::Normal);
}

// The caption's lines in `width`, the last one elided when more would follow.
QStringList captionLinesIn(qreal width, const QString &caption)
{
    QStringList lines;
    QTextLayout layout(caption, captionFont());
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width decides how much text the line takes, so it must be set before the line is
        // read; at least 1 keeps a negative width from a tiny card out of the layout.
        line.setLineWidth(std::max<qreal>(width, 1));
        if (lines.size() == captionLines - 1) {
            // The last allowed line takes all the remaining text, not just what fits, so
            // elidedText can add the ellipsis when it is too long.
            lines.append(QFontMetricsF(captionFont()).elidedText(caption.mid(line.textStart()), Qt::ElideRight, width));
            break;
        }
        lines.append(caption.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

} // namespace

QRectF textRect(const QRectF &card, qreal leading)
{
    const qreal left = card.left() + inset + leading + spacing;
    // With a leading picture 44 wide, a card 180 wide has its text from 14 + 44 + 12 = 70 to 166,
    // so 96 wide.
    return QRectF(left, card.top() + inset, card.right() - inset - left, card.height() - 2 * inset);
}

int cardHeight(int width, QSizeF leading, const QString &caption)
{
    const qreal text = height(textRect(QRectF(0, 0, width, leastHeight), leading.width()).width(), caption);
    // A leading picture 52 high needs 52 + 28 = 80, above the least height of 72; a fraction
    // rounds up so the text keeps its full height.
    return std::max(leastHeight, int(std::ceil(std::max(text, leading.height()) + 2 * inset)));
}

qreal height(qreal width, const QString &caption)
{
    return QFontMetricsF(titleFont()).height() + lineSpacing
        + captionLinesIn(width, caption).size() * QFontMetricsF(captionFont()).lineSpacing();
}

void paint(QPainter &painter, const QRectF &rect, const QString &title, const QString &caption)
{
    const QStringList lines = captionLinesIn(rect.width(), caption);
    const QFontMetricsF titleMetrics(titleFont());
    const QFontMetricsF captionMetrics(captionFont());
    qreal y = rect.center().y() - height(rect.width(), caption) / 2;
    painter.setFont(titleFont());
    painter.setPen(PanelColors::white(0.95));
    painter.drawText(QRectF(rect.left(), y, rect.width(), titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(title, Qt::ElideRight, rect.width()));
    y += titleMetrics.height() + lineSpacing;
    painter.setFont(captionFont());
    painter.setPen(PanelColors::white(0.55));
    for (const QString &line : lines) {
        painter.drawText(QRectF(rect.left(), y, rect.width(), captionMetrics.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += captionMetrics.lineSpacing();
    }
}

} // namespace CardText
