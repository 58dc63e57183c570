#include "Korvelo/SettingsWindow/PageRow.h"

#include "Korvelo/SettingsWindow/PageTile.h"

#include <QPainter>
#include <QPainterPath>

PageRow::PageRow(SettingsPage page, QWidget *parent)
    : QAbstractButton(parent)
    , m_page(page)
{
    const QString title = SettingsPages::title(page);
    setText(title);
    setAccessibleName(title);
    setObjectName(QStringLiteral("settings.page.") + title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

void PageRow::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

void PageRow::setDimmed(bool dimmed)
{
    if (dimmed == m_dimmed)
        return;
    m_dimmed = dimmed;
    update();
}

QSize PageRow::sizeHint() const
{
    return QSize(200, std::max(22, fontMetrics().height()) + 8);
}

void PageRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_dimmed ? dimmedOpacity : 1.0);
    if (m_selected) {
        QPainterPath background;
        background.addRoundedRect(QRectF(rect()), 6, 6);
        painter.fillPath(background, palette().color(QPalette::Highlight));
    }
    const QRectF tile(6, (height() - 22) / 2.0, 22, 22);
    PageTile::paint(painter, tile, m_page, 5, 11);
    const QRect words = rect().adjusted(int(tile.right()) + 8, 0, -6, 0);
    painter.setPen(m_selected ? QColor(Qt::white) : palette().color(QPalette::WindowText));
    painter.drawText(words, Qt::AlignLeft | Qt::AlignVCenter, fontMetrics().elidedText(text(), Qt::ElideRight, words.width()));
}
