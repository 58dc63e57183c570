#pragma once

#include "Korvelo/SheetChrome/PaintedItems.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QMenu;

// The strip of sheet tabs at the top of the contact sheet: one tab per open sheet (close
// button, folder symbol, title), a round "+" after the last and a Home button in the right
// corner, one click from the Home screen whatever sheet shows. It draws and measures
// everything itself, squeezing all tabs by one factor when they do not fit, and hands every
// decision to its owner through the callbacks; tabs cannot be dragged.
//
// Thread: main thread only.
class SheetTabBar : public QWidget, public PaintedItems
{
    Q_OBJECT

public:
    explicit SheetTabBar(QWidget *parent = nullptr);

    const QStringList &titles() const { return m_titles; }
    void setTitles(const QStringList &titles);
    // Tool tip per tab; an empty or missing entry gives that tab none.
    const QStringList &toolTips() const { return m_toolTips; }
    void setToolTips(const QStringList &toolTips) { m_toolTips = toolTips; }
    int selected() const { return m_selected; }
    void setSelected(int selected);

    // A click on another tab / on the selected one / on a close button or a middle click on
    // a tab / on "+" / on Home / a context-menu item (tab index, item title).
    std::function<void(int)> onSelect;
    std::function<void(int)> onReselect;
    std::function<void(int)> onClose;
    std::function<void()> onNew;
    std::function<void()> onHome;
    std::function<void(int, const QString &)> onMenuAction;

    // The Home button's tool tip, which names its shortcut.
    void setHomeToolTip(const QString &toolTip) { m_homeToolTip = toolTip; }

    // The tabs' widths: natural (title + 58, at most 240), or all shrunk by one factor so
    // they fit beside the "+" and Home.
    QList<double> widths() const;
    QRectF tabRect(int tab) const;
    QRectF closeRect(int tab) const;
    QRectF titleRect(int tab) const;
    QRectF plusRect() const;
    QRectF homeRect() const;
    // The first tab holding `point`.
    std::optional<int> tabAt(QPointF point) const;
    // The tool tip shown at `point`; empty for none.
    QString toolTipAt(QPointF point) const;
    // The tab whose close button is under the pointer.
    std::optional<int> hoverClose() const { return m_hoverClose; }

    // A fresh context menu for the tab at `point`, whose items report that tab; none
    // outside the tabs.
    std::unique_ptr<QMenu> contextMenu(QPointF point);

    // To screen readers the tabs are page tabs (press selects, "Close" closes), the "+" and
    // Home two last items, buttons.
    QAccessible::Role viewRole() const override { return QAccessible::PageTabList; }
    int itemCount() const override { return int(m_titles.size()) + 2; }
    QString itemName(int item) const override;
    QRectF itemRect(int item) const override;
    QAccessible::Role itemRole(int item) const override;
    QAccessible::State itemState(int item) const override;
    QStringList itemActions(int item) const override;
    void doItemAction(int item, const QString &action) override;
    static QString closeAction();
    // The folder symbol each tab shows, for a device of `ratio`.
    static QPixmap folderSymbol(qreal ratio);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    bool isPlus(int item) const { return item == m_titles.size(); }
    bool isHome(int item) const { return item == m_titles.size() + 1; }
    bool isTab(int item) const { return item < m_titles.size(); }
    // The item under `point`, tab or button.
    std::optional<int> itemAt(QPointF point) const;
    // A click on the tab's body: select it, or reselect it when it already is.
    void choose(int tab);
    void setHoverClose(std::optional<int> tab);
    void paintTab(QPainter &painter, int tab, const QPixmap &folder) const;
    void paintPlus(QPainter &painter) const;
    void paintHome(QPainter &painter) const;

    QStringList m_titles;
    QStringList m_toolTips;
    QString m_homeToolTip;
    int m_selected = 0;
    std::optional<int> m_hoverClose;
};
