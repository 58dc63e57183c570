/*
 * Paints one folder as a rounded tile: a strip of up to three thumbnails over the title and a
 * detail line. paint works from the back forward, first the shadow, then the clipped background,
 * strip and text, and last the outline. height adds up the same insets and font heights that the
 * text is placed with, so a tile of that height fits its text. Thumbnails are drawn through the
 * caller's pixmap cache.
 */
#include "Korvelo/ProjectPanel/FolderTile.h"

#include "Korvelo/Common/Text/GroupedNumber.h"
#include "Korvelo/Common/Appearance/ImagePixmaps.h"
#include "Korvelo/ProjectPanel/AppFonts.h"
#include "Korvelo/ProjectPanel/FolderListModel.h"
#include "Korvelo/ProjectPanel/PanelColors.h"
#include "Korvelo/ProjectPanel/SoftShadow.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace FolderTile {

namespace {

constexpr qreal cornerRadius = 11;
constexpr qreal textInsetX = 10;
constexpr qreal textInsetY = 8;
constexpr qreal textSpacing = 2;
constexpr qreal gap = 1;
constexpr qreal leftShare = 0.62;
constexpr qreal emptyOpacity = 0.55;

QFont titleFont()
{
    return AppFonts::system(13.5, QFont::DemiBold);
}

QFont detailFont()
{
    return AppFonts::system(11.5, QFont::Normal);
}

// A thumbnail's box: plain grey, the picture filling it (cropped, never stretched) when
// there is one.
void paintPicture(QPainter &painter, const QRectF &box, const Folder &folder, qsizetype index, ImagePixmaps &pixmaps)
{
    painter.fillRect(box, PanelColors::grey(0.16));
    // A folder with fewer than three thumbnails keeps the grey in the boxes left over.
    if (index >= folder.thumbs.size() || box.isEmpty())
        return;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The index is part of the key, so a folder's thumbnails don't share one cache entry.
    const QPixmap pixmap = pixmaps.pixmap(folder.id() + u'#' + QString::number(index), folder.thumbs.at(index), ratio);
    const QSizeF source = QSizeF(pixmap.size()) / pixmap.devicePixelRatio();
    if (source.isEmpty())
        return;
    // A 300 by 200 picture in a 100 by 100 box becomes 150 by 100, and centring it cuts 25 off the
    // left and right.
    const QSizeF filled = source.scaled(box.size(), Qt::KeepAspectRatioByExpanding);
    painter.save();
    // Intersecting, not replacing, keeps the tile's rounded corners clipped as well.
    painter.setClipRect(box, Qt::IntersectClip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(QRectF(box.center() - QPointF(filled.width(), filled.height()) / 2, filled), pixmap,
                       QRectF(pixmap.rect()));
    painter.restore();
}

void paintStrip(QPainter &painter, const QRectF &strip, const Folder &folder, ImagePixmaps &pixmaps)
{
    painter.fillRect(strip, PanelColors::grey(0.12));
    // In a strip 200 wide the left picture takes 124, then comes a gap of 1, and the right column
    // gets the remaining 75.
    const qreal leftWidth = strip.width() * leftShare;
    paintPicture(painter, QRectF(strip.topLeft(), QSizeF(leftWidth, strip.height())), folder, 0, pixmaps);
    const qreal rightX = strip.left() + leftWidth + gap;
    const qreal rightWidth = strip.right() - rightX;
    const qreal half = (strip.height() - gap) / 2;
    paintPicture(painter, QRectF(rightX, strip.top(), rightWidth, half), folder, 1, pixmaps);
    paintPicture(painter, QRectF(rightX, strip.top() + half + gap, rightWidth, half), folder, 2, pixmaps);
}

void paintText(QPainter &painter, const QRectF &block, const Folder &folder)
{
    const QFontMetricsF titleMetrics(titleFont());
    painter.setFont(titleFont());
    painter.setPen(PanelColors::white(0.92));
    painter.drawText(QRectF(block.topLeft(), QSizeF(block.width(), titleMetrics.height())), Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(folder.title, Qt::ElideRight, block.width()));
    const QFontMetricsF detailMetrics(detailFont());
    painter.setFont(detailFont());
    painter.setPen(PanelColors::white(0.55));
    const QRectF line(block.left(), block.top() + titleMetrics.height() + textSpacing, block.width(), detailMetrics.height());
    painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, detailMetrics.elidedText(detail(folder), Qt::ElideRight, block.width()));
}

} // namespace

QString countText(const std::optional<qint64> &count)
{
    // Unset means still counting, and is told apart from a count of 0.
    if (!count)
        return QStringLiteral("Counting\u2026");
    if (*count == 0)
        return QStringLiteral("No photos yet");
    return GroupedNumber::text(*count) + (*count == 1 ? QStringLiteral(" photo") : QStringLiteral(" photos"));
}

QString detail(const Folder &folder)
{
    const QString count = countText(folder.count);
    // A subtitle of A and a count of 3 give "A · 3 photos"; without a subtitle the count stands
    // alone.
    return folder.subtitle.isEmpty() ? count : folder.subtitle + QStringLiteral(" \u00B7 ") + count;
}

qreal height()
{
    // Must follow the layout in paint and paintText: a changed inset or an added line there needs
    // the same change here.
    return stripHeight + textInsetY + QFontMetricsF(titleFont()).height() + textSpacing + QFontMetricsF(detailFont()).height()
        + textInsetY;
}

void paint(QPainter &painter, const QRectF &rect, const Folder &folder, bool hover, const QColor &accent,
           ImagePixmaps &pixmaps)
{
    painter.setRenderHint(QPainter::Antialiasing);
    // The opacity covers all that follows, shadow and outline included, and isn't reset here, so
    // the caller must save and restore the painter.
    if (FolderListModel::isFoundEmpty(folder))
        painter.setOpacity(emptyOpacity);
    // Painted before the clip is set, since the shadow reaches outside the tile.
    if (hover)
        SoftShadow::paint(painter, rect, cornerRadius, 10, 0.4, 6);
    else
        SoftShadow::paint(painter, rect, cornerRadius, 7, 0.28, 4);

    QPainterPath shape;
    shape.addRoundedRect(rect, cornerRadius, cornerRadius);
    painter.save();
    painter.setClipPath(shape);
    QLinearGradient background(rect.topLeft(), rect.bottomLeft());
    background.setColorAt(0, PanelColors::grey(0.29));
    background.setColorAt(1, PanelColors::grey(0.25));
    painter.fillRect(rect, background);
    paintStrip(painter, QRectF(rect.topLeft(), QSizeF(rect.width(), stripHeight)), folder, pixmaps);
    paintText(painter, QRectF(rect.left() + textInsetX, rect.top() + stripHeight + textInsetY, rect.width() - 2 * textInsetX,
                              rect.height() - stripHeight - 2 * textInsetY),
              folder);
    painter.restore();

    const qreal line = hover ? 2 : 0.5;
    painter.setPen(QPen(hover ? accent : PanelColors::white(0.09), line));
    painter.setBrush(Qt::NoBrush);
    // The pen is centred on its path, so moving in by half its width keeps the line within the
    // tile: a hover line of 2 gives an inset of 1 and a radius of 10.
    const qreal inset = line / 2;
    painter.drawRoundedRect(rect.adjusted(inset, inset, -inset, -inset), cornerRadius - inset, cornerRadius - inset);
}

} // namespace FolderTile
