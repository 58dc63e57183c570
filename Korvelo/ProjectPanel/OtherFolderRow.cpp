/*
 * Draws one folder as a plate with a symbol at the left and a single line of title beside it. The
 * height comes from the same insets and title font that the painting uses, so the two must change
 * together.
 */
#include "Korvelo/ProjectPanel/OtherFolderRow.h"

#include "Korvelo/ProjectPanel/AppFonts.h"
#include "Korvelo/ProjectPanel/PanelColors.h"
#include "Korvelo/SheetChrome/BarSymbols.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace OtherFolderRow {

namespace {

constexpr qreal insetX = 12;
constexpr qreal insetY = 9;
constexpr qreal spacing = 8;
constexpr qreal cornerRadius = 9;
constexpr qreal symbolSize = 15;

QFont titleFont()
{
    return AppFonts::system(12.5, QFont::Normal);
}

} // namespace

qreal height()
{
    return 2 * insetY + std::max(symbolSize, QFontMetricsF(titleFont()).height());
}

// The pen, brush, font and antialiasing set here stay on the painter afterwards.
void paint(QPainter &painter, const QRectF &rect, const ProjectPanelModel::Folder &folder)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(PanelColors::white(0.08), 0.5));
    painter.setBrush(PanelColors::white(0.05));
    // Half of the 0.5 pen, so the outline stays inside the rect.
    painter.drawRoundedRect(rect.adjusted(0.25, 0.25, -0.25, -0.25), cornerRadius, cornerRadius);

    const QRectF content = rect.adjusted(insetX, insetY, -insetX, -insetY);
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap symbol = BarSymbols::tinted(QStringLiteral("folder.fill"), QSizeF(symbolSize, symbolSize),
                                              PanelColors::rgb(0.42, 0.66, 0.95), ratio);
    const QRectF symbolBox(content.left(), content.center().y() - symbolSize / 2, symbolSize, symbolSize);
    if (!symbol.isNull())
        painter.drawPixmap(symbolBox, symbol, QRectF(symbol.rect()));

    // The title gets what the symbol leaves: a row 220 wide starting at 0 has content from 12 to
    // 208, the symbol ends at 27, and the text runs from 35 for 173 points before it is elided.
    const QRectF text(symbolBox.right() + spacing, content.top(), content.right() - symbolBox.right() - spacing, content.height());
    painter.setFont(titleFont());
    painter.setPen(PanelColors::white(0.9));
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(titleFont()).elidedText(folder.title, Qt::ElideRight, text.width()));
}

} // namespace OtherFolderRow
