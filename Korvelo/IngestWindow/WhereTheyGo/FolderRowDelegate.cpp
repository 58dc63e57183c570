/*
 * Lays out and paints a row, and turns clicks and keys on its tick box into model changes. paint()
 * moves `x` from the left past guides, box and symbol, takes the caption off the right, and gives
 * the name what remains. boxRect() alone decides where the box lies, and painting, clicks and
 * tooltips all ask it, so the area that reacts is the one drawn. The tick itself lives in the
 * model; fonts and row height are fixed in the constructor.
 */
#include "Korvelo/IngestWindow/WhereTheyGo/FolderRowDelegate.h"

#include "Korvelo/IngestWindow/WhereTheyGo/FolderGlyph.h"
#include "Korvelo/IngestWindow/WhereTheyGo/FolderTreeListModel.h"
#include "Korvelo/IngestWindow/Shared/PMFonts.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontDatabase>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

#include <algorithm>

namespace {

using State = FolderTree::Row::State;

constexpr int padX = 4;
constexpr int padY = 2;
constexpr int spacing = 6;
constexpr int minimumGap = 8;
const QSize glyphSize(16, 14);

// Scales the alpha the colour already has: 0.5 scaled by 0.6 gives 0.3, not 0.6.
QColor withAlpha(QColor colour, qreal alpha)
{
    colour.setAlphaF(float(colour.alphaF() * alpha));
    return colour;
}

QColor secondary(const QPalette &palette)
{
    return palette.color(QPalette::PlaceholderText);
}

QColor tertiary(const QPalette &palette)
{
    return withAlpha(secondary(palette), 0.6);
}

QStyle *style(const QStyleOptionViewItem *option = nullptr)
{
    return option && option->widget ? option->widget->style() : QApplication::style();
}

// A summary row (`more`) does not get this far in paint(), which returns before drawing a symbol.
FolderGlyph::Kind glyphOf(State state)
{
    switch (state) {
    case State::created:
        return FolderGlyph::Kind::filledPlus;
    case State::addingTo:
        return FolderGlyph::Kind::filled;
    case State::more:
    case State::existing:
        break;
    }
    return FolderGlyph::Kind::outline;
}

} // namespace

FolderRowDelegate::FolderRowDelegate(const FolderTreeListModel &rows, const QFont &body, QObject *parent)
    : QStyledItemDelegate(parent), m_rows(rows), m_body(body), m_caption(PMFonts::caption(body)),
      m_badge(PMFonts::semibold(PMFonts::smallCaption(body)))
{
    m_mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The system's fixed font comes in its own size, so it is matched to the body text. The body
    // font must be sized in points, as pointSizeF() returns -1 for one set in pixels.
    m_mono.setPointSizeF(body.pointSizeF());
    const int indicator = style()->pixelMetric(QStyle::PM_IndicatorHeight);
    // The tallest of the two fonts and the tick box sets the height for all rows. Heights of 17,
    // 16 and 13 give 17 + 2 * 2 = 21.
    m_rowHeight = std::max({QFontMetrics(m_body).height(), QFontMetrics(m_mono).height(), indicator}) + 2 * padY;
}

// Narrow on purpose: the list widens rows to its own width, never narrows them, and a
// row wider than the list would push the counts out of sight.
QSize FolderRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return {160, m_rowHeight};
}

// Must measure with the font paint() draws the guides in, or the box and all that follows would
// drift away from them.
int FolderRowDelegate::guidesWidth(const QModelIndex &index) const
{
    return QFontMetrics(m_mono).horizontalAdvance(index.data(FolderTreeListModel::GuidesRole).toString());
}

QRect FolderRowDelegate::boxRect(const QRect &row, const QModelIndex &index) const
{
    // An empty rectangle contains no point, so clicks and tooltips find no box on such rows. The
    // index is checked first because row() needs a valid row number.
    if (!index.isValid() || !m_rows.hasBox(m_rows.row(index.row())))
        return {};
    const QSize box(style()->pixelMetric(QStyle::PM_IndicatorWidth), style()->pixelMetric(QStyle::PM_IndicatorHeight));
    // Follows the same steps as `x` in paint(), so the two must change together. With the row at 0
    // and guides 30 wide, the box starts at 0 + 4 + 30 + 6 = 40.
    const int left = row.left() + padX + guidesWidth(index) + spacing;
    return {QPoint(left, row.center().y() - box.height() / 2 + 1), box};
}

void FolderRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const FolderTree::Row &row = m_rows.row(index.row());
    const QPalette &palette = option.palette;
    const QColor accent = palette.color(QPalette::Highlight);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (row.state == State::created && !row.leftOut) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(withAlpha(accent, 0.12));
        // Half a pixel off the top and bottom keeps the tints of neighbouring new folders from
        // touching.
        painter->drawRoundedRect(QRectF(option.rect).adjusted(0, 0.5, 0, -0.5), 4, 4);
    }
    const QRect line = option.rect.adjusted(padX, padY, -padX, -padY);
    int x = line.left();
    painter->setFont(m_mono);
    painter->setPen(tertiary(palette));
    const QString guides = index.data(FolderTreeListModel::GuidesRole).toString();
    painter->drawText(QRect(x, line.top(), line.width(), line.height()), Qt::AlignLeft | Qt::AlignVCenter, guides);
    x += guidesWidth(index) + spacing;
    if (m_rows.hasBox(row)) {
        paintBox(*painter, option, index);
        x += boxRect(option.rect, index).width() + spacing;
    }
    const QString name = index.data(Qt::DisplayRole).toString();
    if (row.state == State::more) {
        painter->setFont(m_caption);
        painter->setPen(tertiary(palette));
        painter->drawText(QRect(x, line.top(), line.right() - x, line.height()), Qt::AlignLeft | Qt::AlignVCenter, name);
        // The early return needs its own restore() to balance the save() above, or this row's font
        // and pen would leak into the next.
        painter->restore();
        return;
    }
    // Summary rows have returned by now, so any state other than `existing` is a folder the copy
    // writes to.
    const bool planned = row.state != State::existing;
    const QColor glyphColour = planned && !row.leftOut ? accent : secondary(palette);
    FolderGlyph::paint(*painter, QRectF(QPointF(x, line.center().y() - glyphSize.height() / 2.0 + 0.5), glyphSize),
                       glyphOf(row.state), glyphColour);
    x += glyphSize.width() + spacing;

    // QRect::right() is the last column inside the rectangle. Adding one makes `right` an
    // exclusive edge, so widths can be subtracted from it directly.
    int right = line.right() + 1;
    const QString caption = index.data(FolderTreeListModel::CaptionRole).toString();
    if (!caption.isEmpty()) {
        painter->setFont(m_caption);
        painter->setPen(row.leftOut ? tertiary(palette) : secondary(palette));
        const int width = QFontMetrics(m_caption).horizontalAdvance(caption);
        painter->drawText(QRect(right - width, line.top(), width, line.height()), Qt::AlignRight | Qt::AlignVCenter,
                          caption);
        right -= width + minimumGap;
    }
    const QString badge = index.data(FolderTreeListModel::BadgeRole).toString();
    // The 10 is the capsule's side padding and must match paintBadge(). A badge text 20 wide
    // reserves 20 + 10 + 6 = 36.
    const int badgeWidth = badge.isEmpty() ? 0 : QFontMetrics(m_badge).horizontalAdvance(badge) + 10 + spacing;
    // The font is settled before measuring, because semibold text is wider than regular.
    QFont nameFont = planned ? PMFonts::semibold(m_body) : m_body;
    nameFont.setStrikeOut(row.leftOut);
    const QFontMetrics nameMetrics(nameFont);
    // With `right` at 196, a badge of 36 and `x` at 60, the name gets 100. In a very narrow row
    // the difference turns negative, hence the floor of zero.
    const QString shown = nameMetrics.elidedText(name, Qt::ElideLeft, std::max(0, right - badgeWidth - x));
    painter->setFont(nameFont);
    painter->setPen(planned && !row.leftOut ? palette.color(QPalette::Text) : secondary(palette));
    const int nameWidth = nameMetrics.horizontalAdvance(shown);
    painter->drawText(QRect(x, line.top(), nameWidth + 1, line.height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
    if (!badge.isEmpty())
        paintBadge(*painter, line, x + nameWidth + spacing, badge, row.state == State::created, palette);
    painter->restore();
}

void FolderRowDelegate::paintBox(QPainter &painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionButton box;
    box.rect = boxRect(option.rect, index);
    box.palette = option.palette;
    box.state = index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
    // A box that can't be changed is drawn disabled but still shows its tick state.
    if (index.flags() & Qt::ItemIsUserCheckable)
        box.state |= QStyle::State_Enabled;
    style(&option)->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &painter, option.widget);
}

void FolderRowDelegate::paintBadge(QPainter &painter, const QRect &line, int left, const QString &text, bool isNew,
                                   const QPalette &palette) const
{
    const QFontMetrics metrics(m_badge);
    const QRectF capsule(left, line.center().y() - metrics.height() / 2.0 - 1, metrics.horizontalAdvance(text) + 10,
                         metrics.height() + 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isNew ? withAlpha(palette.color(QPalette::Highlight), 0.35) : QColor(128, 128, 128, 77));
    // A radius of half the height makes the ends full half circles.
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    painter.setFont(m_badge);
    painter.setPen(palette.color(QPalette::Text));
    painter.drawText(capsule, Qt::AlignCenter, text);
}

bool FolderRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                    const QModelIndex &index)
{
    // Rows without a box, or with one that can't be changed, leave the event to the view.
    if (!(index.flags() & Qt::ItemIsUserCheckable))
        return false;
    const auto toggle = [&] {
        const bool ticked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        // Asks for the opposite of what is shown. Nothing is repainted from here; the row looks
        // different once the model announces a change.
        return model->setData(index, ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    };
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton || !boxRect(option.rect, index).contains(mouse->position().toPoint()))
            return false;
        // Only the release toggles. Press and double-click over the box are reported as handled
        // without effect, so a double-click, with its two releases, toggles twice.
        return event->type() == QEvent::MouseButtonRelease ? toggle() : true;
    }
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Other keys return false without calling toggle(), so the view can still use them for
        // moving around.
        return (key == Qt::Key_Space || key == Qt::Key_Select) && toggle();
    }
    default:
        return false;
    }
}

bool FolderRowDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                  const QModelIndex &index)
{
    if (event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    // The tip belongs to the box alone. Elsewhere in the row it is hidden, so it does not linger
    // once the pointer has left the box.
    if (boxRect(option.rect, index).contains(event->pos()))
        QToolTip::showText(event->globalPos(), index.data(Qt::ToolTipRole).toString(), view);
    else
        QToolTip::hideText();
    return true;
}
