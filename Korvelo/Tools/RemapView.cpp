/*
 * Edits a table that maps color classes to star ratings or the reverse, with one row and one menu
 * for each source value. The segments at the top set the direction, and each change of direction
 * rebuilds the rows from m_map. Picks go straight into m_map, so the rows can be thrown away at
 * any time without losing a choice. The Remap button passes on the direction and the map as they
 * stand at the click.
 */
#include "Korvelo/Tools/RemapView.h"

#include "Korvelo/Common/Controls/FormLabels.h"
#include "Korvelo/SheetChrome/SegmentedControl.h"
#include "Korvelo/Tools/PromptForm.h"
#include "KorveloCore/Photos/ColorClasses.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int rowSpacing = 8;
constexpr int sourceColumn = 90;
constexpr int starsMenuWidth = 100;
constexpr int classMenuWidth = 120;

// Gives "1 star", then "2 stars" and so on.
QString starsOf(int stars)
{
    return QString::number(stars) + (stars >= 2 ? QStringLiteral(" stars") : QStringLiteral(" star"));
}

} // namespace

// `map` holds the target for source i + 1 at index i, with 0 for "leave". It needs an entry for
// each row of either direction, as a pick overwrites an entry and does not lengthen the list.
RemapView::RemapView(bool toRating, QList<int> map, std::function<void()> close, Go go, QWidget *parent)
    : QWidget(parent)
    , m_toRating(toRating)
    , m_map(std::move(map))
    , m_rows(new QVBoxLayout)
{
    QVBoxLayout *column = PromptForm::column(this, rowSpacing);
    column->addWidget(PromptForm::twoWay(QStringLiteral("Remap direction"), QStringLiteral("Color Class → Rating"),
                                         QStringLiteral("Rating → Color Class"), toRating ? 0 : 1,
                                         [this](int segment) { setDirection(segment == 0); }, this));
    m_rows->setSpacing(rowSpacing);
    column->addLayout(m_rows);
    PromptForm::buttons(column, std::nullopt, QStringLiteral("Remap"), close,
                        [this, go = std::move(go)] { go(m_toRating, m_map); }, this);
    fillRows();
}

// The map is kept and read the other way round: a first entry of 4 means class 1 to 4 stars in one
// direction, and 1 star to class 4 in the other.
void RemapView::setDirection(bool toRating)
{
    m_toRating = toRating;
    fillRows();
}

void RemapView::fillRows()
{
    // takeAt() hands each item over to the caller. The labels and menus are children of the view,
    // not of the layout, so they have to be deleted one by one or the old rows would stay on
    // screen. The stretch at the end has no widget, and deleting null does nothing.
    while (QLayoutItem *row = m_rows->takeAt(0)) {
        if (QLayout *inner = row->layout())
            while (QLayoutItem *part = inner->takeAt(0)) {
                delete part->widget();
                delete part;
            }
        delete row;
    }
    // The menus these pointers led to have just been deleted.
    m_choices.clear();
    const ColorClasses names = ColorClasses::current();
    const auto className = [&names](int number) { return names.name(number).value_or(QString()); };
    const int sources = m_toRating ? classes : ratings;
    const int targets = m_toRating ? ratings : classes;
    for (int i = 0; i < sources; ++i) {
        auto *row = new QHBoxLayout;
        const QString source = m_toRating ? className(i + 1) : starsOf(i + 1);
        auto *label = FormLabels::named(new QLabel(source, this), source);
        label->setFixedWidth(sourceColumn);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(label);
        row->addWidget(new QLabel(QStringLiteral("→"), this));
        auto *menu = FormLabels::named(new QComboBox(this), QStringLiteral("Target for ") + source);
        menu->setFixedWidth(m_toRating ? starsMenuWidth : classMenuWidth);
        menu->addItem(QStringLiteral("leave"), 0);
        for (int target = 1; target <= targets; ++target)
            menu->addItem(m_toRating ? QString::number(target) + QStringLiteral(" ★") : className(target), target);
        // An entry this direction does not offer (a class above 5 read as stars) shows no
        // choice and stays as it is until the user picks one.
        menu->setCurrentIndex(menu->findData(m_map.value(i)));
        // `activated` comes from the user's picks alone, so filling the menu above writes nothing
        // to the map. Picking "3 ★" in the second row sets m_map[1] to 3.
        connect(menu, &QComboBox::activated, this, [this, menu, i](int index) { m_map[i] = menu->itemData(index).toInt(); });
        row->addWidget(menu);
        row->addStretch();
        m_rows->addLayout(row);
        m_choices.append(menu);
    }
}
