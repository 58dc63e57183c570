#pragma once

#include "Korvelo/SheetChrome/PaintedItems.h"

#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

// A row of toggle cells, one per value, for the toolbar's star and colour-class filters. A
// click toggles one value, a drag paints that same toggle across the cells it passes, and an
// Alt-click shows the clicked value alone (or everything again). Each change is reported at
// once with the whole set. While disabled it ignores the mouse and keeps its set, so turning
// the filter back on restores the user's earlier choice.
//
// Thread: main thread only.
class FilterControl : public QWidget, public PaintedItems
{
    Q_OBJECT

public:
    // The values whose cells are lit. Setting it redraws but reports nothing.
    const QSet<int> &visible() const { return m_visible; }
    void setVisible(const QSet<int> &values);
    using QWidget::setVisible;

    // Called after every change the user makes, with the whole new set.
    std::function<void(const QSet<int> &)> onChange;

    // The cells, left to right: how many, the value of each and where it is drawn.
    virtual int cellCount() const = 0;
    virtual int cellValue(int cell) const = 0;
    virtual QRectF cellRect(int cell) const = 0;
    // The value of the first cell whose hit area holds `point`, none between cells.
    std::optional<int> valueAt(QPointF point) const;

    // Each cell is a check box to screen readers; pressing it toggles it like a click.
    QAccessible::Role viewRole() const override { return QAccessible::Grouping; }
    int itemCount() const override { return cellCount(); }
    QRectF itemRect(int item) const override { return cellRect(item); }
    QAccessible::Role itemRole(int) const override { return QAccessible::CheckBox; }
    QAccessible::State itemState(int item) const override;
    QStringList itemActions(int item) const override;
    void doItemAction(int item, const QString &action) override;

protected:
    FilterControl(const QSet<int> &every, const QString &name, QWidget *parent);

    // Whether the value's cell draws lit: in the set and the control enabled.
    bool isLit(int value) const { return isEnabled() && m_visible.contains(value); }
    // Where a cell answers the mouse; its drawn rectangle unless a control grows it.
    virtual QRectF hitRect(int cell) const { return cellRect(cell); }

    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void apply(int value);
    void report();

    QSet<int> m_every;
    QSet<int> m_visible;
    // During a drag: whether it adds values (true) or removes them (false).
    std::optional<bool> m_dragTo;
};
