#include "Korvelo/FolderOrganiser/Sheet/TreeFolderLine.h"

#include "Korvelo/Common/Appearance/Symbols.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <algorithm>

namespace {

QString rowSay(const QModelIndex &index)
{
    return index.data(Qt::AccessibleDescriptionRole).toString();
}

} // namespace

TreeFolderLine::TreeFolderLine(const Geometry &geometry, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_geometry(geometry)
{
}

QFont TreeFolderLine::nameFont(const QFont &base) const
{
    QFont font = base;
    font.setPointSizeF(m_geometry.namePoints);
    return font;
}

QFont TreeFolderLine::sayFont(const QFont &base, bool you)
{
    QFont font = base;
    font.setPointSizeF(sayPoints);
    font.setWeight(you ? QFont::DemiBold : QFont::Normal);
    return font;
}

QSize TreeFolderLine::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QFontMetricsF name(nameFont(option.font));
    qreal width = sidePadding + m_geometry.symbolSize + spacing + name.horizontalAdvance(index.data().toString())
                  + sidePadding;
    if (const QString say = rowSay(index); !say.isEmpty())
        width += spacing + QFontMetricsF(sayFont(option.font, index.data(youRole).toBool())).horizontalAdvance(say);
    const qreal height = std::max(m_geometry.symbolSize, name.height()) + 2 * m_geometry.padding;
    // Rounded up: a line holds its name whole.
    return {qCeil(width), qCeil(height)};
}

void TreeFolderLine::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QRectF line = option.rect;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (const QColor background = index.data(Qt::BackgroundRole).value<QBrush>().color(); background.alpha() > 0) {
        QPainterPath tint;
        tint.addRoundedRect(line, cornerRadius, cornerRadius);
        painter->fillPath(tint, background);
    }

    qreal x = line.left() + sidePadding;
    const qreal size = m_geometry.symbolSize;
    const QColor tint = index.data(tintRole).value<QColor>();
    const auto symbol = index.data(selectsRole).toBool() ? Symbols::Symbol::SelectsFolder : Symbols::Symbol::Folder;
    // Drawn opaque and faded as a whole: the symbol cache keeps one image per colour.
    painter->setOpacity(tint.alphaF());
    QColor opaque = tint;
    opaque.setAlphaF(1);
    painter->drawPixmap(QPointF(x, line.center().y() - size / 2),
                        Symbols::pixmap(symbol, QSizeF(size, size), opaque, painter->device()->devicePixelRatioF()));
    painter->setOpacity(1);
    x += size + spacing;

    const QColor secondary = option.palette.color(QPalette::PlaceholderText);
    const QString name = index.data().toString();
    painter->setFont(nameFont(option.font));
    painter->setPen(index.data(faintRole).toBool() ? secondary : option.palette.color(QPalette::Text));
    const qreal nameWidth = painter->fontMetrics().horizontalAdvance(name);
    painter->drawText(QRectF(x, line.top(), nameWidth + 1, line.height()), Qt::AlignVCenter | Qt::AlignLeft, name);
    x += nameWidth + spacing;

    if (const QString say = rowSay(index); !say.isEmpty()) {
        const QFont font = sayFont(option.font, index.data(youRole).toBool());
        const qreal room = line.right() - sidePadding - x;
        painter->setFont(font);
        painter->setPen(secondary);
        painter->drawText(QRectF(x, line.top(), std::max(room, 0.0), line.height()), Qt::AlignVCenter | Qt::AlignLeft,
                          QFontMetricsF(font).elidedText(say, Qt::ElideRight, room));
    }
    painter->restore();
}
