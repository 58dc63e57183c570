#include "Korvelo/ContactSheet/Grid/GridAccessible.h"

#include "Korvelo/ContactSheet/Grid/GridView.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>

#include <variant>

namespace {

using HoverButton = PMCellView::HoverButton;
using Mark = PMCellView::Mark;
// One button or mark of a cell.
using Part = std::variant<HoverButton, Mark>;

QList<Part> shownParts(const PMCellView &cell)
{
    QList<Part> parts;
    if (cell.hovering) {
        for (HoverButton button : {HoverButton::Preview, HoverButton::RotateLeft, HoverButton::RotateRight, HoverButton::Info})
            parts.append(button);
        return parts;
    }
    for (Mark mark : {Mark::Uploaded, Mark::Credentials, Mark::LiveRequest, Mark::Crop}) {
        if (cell.markRect(mark))
            parts.append(mark);
    }
    return parts;
}

// Screen coordinates of a rectangle of the grid's viewport.
QRect onScreen(GridView *grid, const QRect &rect)
{
    return QRect(grid->viewport()->mapToGlobal(rect.topLeft()), rect.size());
}

class CellInterface;

class GridInterface : public QAccessibleWidget
{
public:
    explicit GridInterface(GridView *grid)
        : QAccessibleWidget(grid, QAccessible::List)
    {
    }
    ~GridInterface() override
    {
        for (QAccessible::Id id : std::as_const(m_cells))
            QAccessible::deleteAccessibleInterface(id);
    }

    GridView *grid() const { return static_cast<GridView *>(widget()); }
    // The one interface of an item's cell, made on first use.
    QAccessibleInterface *cell(int item) const;

    int childCount() const override { return int(grid()->visibleItems().size()); }
    QAccessibleInterface *child(int index) const override
    {
        const QList<int> items = grid()->visibleItems();
        return index >= 0 && index < items.size() ? cell(items.at(index)) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override
    {
        const std::optional<int> item = grid()->itemAt(grid()->viewport()->mapFromGlobal(QPoint(x, y)));
        return item ? cell(*item) : nullptr;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.multiSelectable = true;
        return state;
    }

private:
    mutable QHash<int, QAccessible::Id> m_cells;
};

GridInterface *gridInterface(GridView *grid)
{
    return dynamic_cast<GridInterface *>(QAccessible::queryAccessibleInterface(grid));
}

// Shared by cells and their parts: the grid they belong to and the item they stand for.
class ItemInterface : public QAccessibleInterface
{
public:
    ItemInterface(GridView *grid, int item)
        : m_grid(grid)
        , m_item(item)
    {
    }

    bool isValid() const override { return m_grid && m_item < m_grid->layout().count; }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_grid ? m_grid->window()->windowHandle() : nullptr; }
    void setText(QAccessible::Text, const QString &) override {}

protected:
    // The cell as the grid shows it now.
    PMCellView cellNow() const { return m_grid->cell(m_item); }

    QPointer<GridView> m_grid;
    int m_item;
};

class PartInterface : public ItemInterface, public QAccessibleActionInterface
{
public:
    PartInterface(GridView *grid, int item, Part part)
        : ItemInterface(grid, item)
        , m_part(part)
    {
    }

    bool isValid() const override { return ItemInterface::isValid() && shownParts(cellNow()).contains(m_part); }
    QAccessibleInterface *parent() const override
    {
        GridInterface *grid = gridInterface(m_grid);
        return grid ? grid->cell(m_item) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text text) const override
    {
        const PMCellView cell = cellNow();
        if (text == QAccessible::Name)
            return button() ? PMCellView::accessibleName(*button()) : cell.accessibleName(std::get<Mark>(m_part));
        if (text == QAccessible::Help)
            return button() ? PMCellView::toolTip(*button()) : cell.toolTip(std::get<Mark>(m_part));
        return {};
    }
    QRect rect() const override
    {
        const PMCellView cell = cellNow();
        const QRectF local = button() ? cell.hoverButtonRect(*button())
                                      : cell.markRect(std::get<Mark>(m_part)).value_or(QRectF());
        return onScreen(m_grid, local.translated(m_grid->visualRect(m_item).topLeft()).toAlignedRect());
    }
    QAccessible::Role role() const override { return button() ? QAccessible::Button : QAccessible::Graphic; }
    QAccessible::State state() const override { return {}; }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ActionInterface && button())
            return static_cast<QAccessibleActionInterface *>(this);
        return nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override
    {
        if (name == pressAction() && isValid())
            cellNow().trigger(*button());
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

    const Part &part() const { return m_part; }

private:
    std::optional<HoverButton> button() const
    {
        if (const HoverButton *button = std::get_if<HoverButton>(&m_part))
            return *button;
        return std::nullopt;
    }

    Part m_part;
};

class CellInterface : public ItemInterface
{
public:
    using ItemInterface::ItemInterface;
    ~CellInterface() override
    {
        for (QAccessible::Id id : std::as_const(m_parts))
            QAccessible::deleteAccessibleInterface(id);
    }

    int item() const { return m_item; }

    QAccessibleInterface *parent() const override { return gridInterface(m_grid); }
    QAccessibleInterface *child(int index) const override
    {
        const QList<Part> parts = shownParts(cellNow());
        return index >= 0 && index < parts.size() ? part(parts.at(index)) : nullptr;
    }
    int childCount() const override { return int(shownParts(cellNow()).size()); }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const auto *part = dynamic_cast<const PartInterface *>(child);
        return part ? int(shownParts(cellNow()).indexOf(part->part())) : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        for (int index = 0; index < childCount(); ++index) {
            QAccessibleInterface *part = child(index);
            if (part->rect().contains(x, y))
                return part;
        }
        return nullptr;
    }
    QString text(QAccessible::Text text) const override
    {
        if (text == QAccessible::Name)
            return cellNow().name;
        if (text == QAccessible::Description && cellNow().noPicture)
            return PMCellView::noPictureNote();
        return QString();
    }
    QRect rect() const override { return onScreen(m_grid, m_grid->visualRect(m_item)); }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.selectable = true;
        state.selected = m_grid->isSelected(m_item);
        state.offscreen = !m_grid->visibleItems().contains(m_item);
        return state;
    }

private:
    QAccessibleInterface *part(const Part &part) const
    {
        const int key = int(part.index()) * 16 + std::visit([](auto value) { return int(value); }, part);
        QAccessible::Id &id = m_parts[key];
        if (!id)
            id = QAccessible::registerAccessibleInterface(new PartInterface(m_grid, m_item, part));
        return QAccessible::accessibleInterface(id);
    }

    mutable QHash<int, QAccessible::Id> m_parts;
};

QAccessibleInterface *GridInterface::cell(int item) const
{
    QAccessible::Id &id = m_cells[item];
    if (!id)
        id = QAccessible::registerAccessibleInterface(new CellInterface(grid(), item));
    return QAccessible::accessibleInterface(id);
}

int GridInterface::indexOfChild(const QAccessibleInterface *child) const
{
    const auto *cell = dynamic_cast<const CellInterface *>(child);
    return cell ? int(grid()->visibleItems().indexOf(cell->item())) : -1;
}

QAccessibleInterface *makeInterface(const QString &className, QObject *object)
{
    if (className != QLatin1String("GridView"))
        return nullptr;
    auto *grid = qobject_cast<GridView *>(object);
    return grid ? new GridInterface(grid) : nullptr;
}

} // namespace

namespace GridAccessible {

void install()
{
    static const bool installed = [] {
        QAccessible::installFactory(makeInterface);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace GridAccessible
