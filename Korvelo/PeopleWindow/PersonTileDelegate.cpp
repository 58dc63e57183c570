/*
 * Draws each tile in three bands, head, name and photo count, and supplies the field that covers
 * the name while it is edited. headRect() and nameRect() are the shared geometry: painting, field
 * placement and the view's click test all use them, so a change there moves all three together.
 * Saving is left to the base class, which writes the field's text through Qt::EditRole and so
 * reaches PeopleTiles::setData(). Closing on lost focus is handled here instead, without saving.
 */
#include "Korvelo/PeopleWindow/PersonTileDelegate.h"

#include "Korvelo/Common/Text/GroupedNumber.h"
#include "Korvelo/PeopleWindow/PeopleModel.h"
#include "Korvelo/PeopleWindow/PeopleTiles.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

namespace {

constexpr int gap = 4;
constexpr int nameHeight = 20;
constexpr int countHeight = 16;
constexpr int fieldWidth = 110;

QColor secondary(const QPalette &palette)
{
    QColor colour = palette.color(QPalette::WindowText);
    colour.setAlphaF(0.6F);
    return colour;
}

} // namespace

// 96 + 4 + 20 + 4 + 16 makes the height 140.
const QSize PersonTileDelegate::tileSize(116, headSide + gap + nameHeight + gap + countHeight);

PersonTileDelegate::PersonTileDelegate(PeopleModel &model, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_model(model)
{
}

// The 1 makes up for QRect::center() rounding down. In a tile at 0, 116 wide, the centre is 57, so
// the head starts at 57 - 48 + 1 = 10 and leaves 10 pixels on either side.
QRect PersonTileDelegate::headRect(const QRect &tile)
{
    return {tile.center().x() - headSide / 2 + 1, tile.top(), headSide, headSide};
}

QRect PersonTileDelegate::nameRect(const QRect &tile)
{
    return {tile.left(), tile.top() + headSide + gap, tile.width(), nameHeight};
}

QSize PersonTileDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return tileSize;
}

void PersonTileDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // person() exists only on PeopleTiles, so with another model, a proxy included, nothing is
    // painted.
    const auto *tiles = qobject_cast<const PeopleTiles *>(index.model());
    if (!tiles)
        return;
    const PeopleGrouper::Person &person = tiles->person(index.row());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect head = headRect(option.rect);
    QPainterPath circle;
    circle.addEllipse(QRectF(head));
    // Drawing never waits: a head not cut yet is asked for and shows grey meanwhile.
    if (const std::optional<QImage> picture = m_model.head(person)) {
        painter->setClipPath(circle);
        // Fills the circle without distorting the picture: 200 by 100 becomes 192 by 96, centred,
        // and the clip hides the overhang at both sides.
        const QSizeF filled = QSizeF(picture->size()).scaled(QSizeF(head.size()), Qt::KeepAspectRatioByExpanding);
        painter->drawImage(QRectF(QPointF(head.center()) - QPointF(filled.width(), filled.height()) / 2, filled), *picture);
        // The name and count lie outside the circle and would be clipped away otherwise.
        painter->setClipping(false);
    } else {
        QColor grey(Qt::gray);
        grey.setAlphaF(0.25F);
        painter->fillPath(circle, grey);
    }

    QFont nameFont = option.font;
    nameFont.setWeight(person.name ? QFont::DemiBold : QFont::Normal);
    painter->setFont(nameFont);
    painter->setPen(person.name ? option.palette.color(QPalette::WindowText) : secondary(option.palette));
    const QRect name = nameRect(option.rect);
    const QString nameText = person.name.value_or(QStringLiteral("Add name"));
    painter->drawText(name, Qt::AlignCenter, QFontMetrics(nameFont).elidedText(nameText, Qt::ElideRight, name.width()));

    const int photos = index.data(PeopleTiles::PhotosRole).toInt();
    QFont caption = option.font;
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    painter->setFont(caption);
    painter->setPen(secondary(option.palette));
    // QRect::bottom() is the last row inside, so in a tile at 0 the name takes rows 100 to 119 and
    // the count 123 to 138.
    painter->drawText(QRect(option.rect.left(), name.bottom() + gap, option.rect.width(), countHeight), Qt::AlignCenter,
                      GroupedNumber::text(photos) + (photos == 1 ? QStringLiteral(" photo") : QStringLiteral(" photos")));
    painter->restore();
}

QWidget *PersonTileDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    auto *field = new QLineEdit(parent);
    field->setPlaceholderText(QStringLiteral("Name"));
    field->setAccessibleName(QStringLiteral("Name of ") + index.data(Qt::AccessibleTextRole).toString());
    field->setAlignment(Qt::AlignCenter);
    // Lets the view's closeEditor handler tell whose field was closed, even after the rows have
    // changed.
    field->setProperty(personProperty, index.data(PeopleTiles::PersonRole));
    // The field exists only once this returns; the keyboard follows it on the next turn.
    QTimer::singleShot(0, field, [field] { field->setFocus(Qt::OtherFocusReason); });
    return field;
}

// setText() leaves the field unmodified and typing marks it, so it follows the model up to the
// first keystroke.
void PersonTileDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *field = qobject_cast<QLineEdit *>(editor);
    // A regroup arriving meanwhile must not overwrite what is being typed.
    if (field && !field->isModified())
        field->setText(index.data(Qt::EditRole).toString());
}

// A little larger than the name it covers: in a tile at 0 it spans 2 to 111 across and 98 to 121
// down.
void PersonTileDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const
{
    const QRect name = nameRect(option.rect);
    editor->setGeometry(name.center().x() - fieldWidth / 2, name.top() - 2, fieldWidth, name.height() + 4);
}

// Focus loss never reaches the base class, which would save the text; other events, such as Return
// and Escape, do. Returning false lets the field handle its own focus change.
bool PersonTileDelegate::eventFilter(QObject *object, QEvent *event)
{
    if (event->type() == QEvent::FocusOut) {
        // Leaving the field for another name or anywhere else in the program drops what
        // was typed; another program taking the keyboard leaves the field as it is.
        auto *field = qobject_cast<QWidget *>(object);
        if (field && field->isActiveWindow())
            emit closeEditor(field, NoHint);
        return false;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}
