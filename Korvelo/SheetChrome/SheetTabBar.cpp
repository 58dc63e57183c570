/*
 * Draws the tab strip, finds what lies under the pointer and turns input into the owner's
 * callbacks. Tab geometry is worked out from the titles and the bar's width at each call, so
 * painting, hit testing and accessibility agree without a stored layout. Tabs, "+" and Home share
 * one numbering, in that order, and both left clicks and accessible actions on them end in
 * doItemAction(). A click does not change the selection here: the owner answers the callback with
 * setSelected().
 */
#include "Korvelo/SheetChrome/SheetTabBar.h"

#include "Korvelo/Common/Appearance/Symbols.h"
#include "Korvelo/ContactSheet/Grid/Finish.h"
#include "Korvelo/SheetChrome/BarSymbols.h"
#include "Korvelo/SheetChrome/ChromeColors.h"
#include "Korvelo/SheetChrome/PaintedItemsAccessible.h"

#include <QAccessibleActionInterface>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QPainter>
#include <QToolTip>

#include <numeric>

using ChromeColors::grey;

namespace {

constexpr double maximumTabWidth = 240;
// The "+" starts 6 after the last tab and is 16 wide, which leaves 12 of these 34 before Home's
// corner.
constexpr double plusRoom = 34;
// The right corner that Home keeps: its symbol and a margin each side.
constexpr double homeRoom = 32;
constexpr double homeSize = 16;
// How far past a round button's drawing a click still reaches it.
constexpr double buttonReach = 3;

QFont tabFont()
{
    // Made once and used for both measuring and painting, so the widths and the elision fit the
    // text that is drawn.
    static const QFont font = [] {
        QFont font;
        font.setPixelSize(12);
        return font;
    }();
    return font;
}

// The two strokes of a cross or plus drawn `inset` inside `square`.
void drawCross(QPainter &painter, const QRectF &square, double inset)
{
    const QRectF inner = square.adjusted(inset, inset, -inset, -inset);
    painter.drawLine(inner.topLeft(), inner.bottomRight());
    painter.drawLine(inner.bottomLeft(), inner.topRight());
}

} // namespace

SheetTabBar::SheetTabBar(QWidget *parent)
    : QWidget(parent)
{
    PaintedItemsAccessible::install();
    // Without tracking, Qt sends move events just while a button is held, and the close buttons
    // would not light up under a passing pointer.
    setMouseTracking(true);
    setAccessibleName(tr("Sheet tabs"));
    Finish::follow(this, [this] { update(); });
}

void SheetTabBar::setTitles(const QStringList &titles)
{
    m_titles = titles;
    // Fewer tabs can leave the hover index past the end. The selected index is not adjusted here;
    // the owner sets it with setSelected().
    if (m_hoverClose && *m_hoverClose >= m_titles.size())
        m_hoverClose.reset();
    update();
}

void SheetTabBar::setSelected(int selected)
{
    m_selected = selected;
    update();
}

// The cap of 240 comes before the squeeze. In a bar 500 wide, 500 - 34 - 32 = 434 is available;
// three tabs at the cap ask for 720, so each gets 434 * 240 / 720, about 144.7. The 58 covers the
// 47 before the title and the 6 after it, with 5 to spare, so an unsqueezed title below the cap is
// not elided.
QList<double> SheetTabBar::widths() const
{
    const QFontMetricsF metrics(tabFont());
    QList<double> widths;
    for (const QString &title : m_titles)
        widths << std::min(metrics.horizontalAdvance(title) + 58, maximumTabWidth);
    const double sum = std::accumulate(widths.begin(), widths.end(), 0.0);
    const double available = width() - plusRoom - homeRoom;
    if (sum > available) {
        for (double &w : widths)
            w = available * w / sum;
    }
    return widths;
}

QRectF SheetTabBar::tabRect(int tab) const
{
    const QList<double> all = widths();
    // `tab` must lie between 0 and the number of tabs, since the sum runs up to that position; at
    // the number itself the width comes back as 0.
    const double x = std::accumulate(all.begin(), all.begin() + tab, 0.0);
    return {x, 0, all.value(tab), double(height())};
}

QRectF SheetTabBar::closeRect(int tab) const
{
    const QRectF r = tabRect(tab);
    return {r.left() + 7, r.center().y() - 6, 12, 12};
}

QRectF SheetTabBar::titleRect(int tab) const
{
    const QRectF r = tabRect(tab);
    const double height = QFontMetricsF(tabFont()).height();
    // The 28 holds the folder symbol: a gap of 7, its 16, and 5 before the title. A tab squeezed
    // too far for any title gets a width of 0 instead of a negative one.
    const double x = closeRect(tab).right() + 28;
    return {x, r.center().y() - height / 2, std::max(0.0, r.right() - x - 6), height};
}

QRectF SheetTabBar::plusRect() const
{
    const QList<double> all = widths();
    const double x = std::accumulate(all.begin(), all.end(), 0.0) + 6;
    return {x, height() / 2.0 - 8, 16, 16};
}

QRectF SheetTabBar::homeRect() const
{
    // The left edge is 24 from the bar's right edge, which leaves a margin of 8 on each side of
    // the 16-wide symbol.
    return {width() - (homeRoom + homeSize) / 2, (height() - homeSize) / 2, homeSize, homeSize};
}

std::optional<int> SheetTabBar::tabAt(QPointF point) const
{
    // Neighbouring tabs share an edge, and QRectF counts its edges as inside, so a point on the
    // border goes to the left tab.
    for (int tab = 0; tab < m_titles.size(); ++tab) {
        if (tabRect(tab).contains(point))
            return tab;
    }
    return std::nullopt;
}

std::optional<int> SheetTabBar::itemAt(QPointF point) const
{
    if (const std::optional<int> tab = tabAt(point))
        return tab;
    // Tabs were tried first, so the wider reach of the two buttons cannot take a click from a tab.
    for (int item = int(m_titles.size()); item < itemCount(); ++item)
        if (itemRect(item).adjusted(-buttonReach, -buttonReach, buttonReach, buttonReach).contains(point))
            return item;
    return std::nullopt;
}

QString SheetTabBar::toolTipAt(QPointF point) const
{
    const std::optional<int> item = itemAt(point);
    if (!item || isPlus(*item))
        return {};
    return isHome(*item) ? m_homeToolTip : m_toolTips.value(*item);
}

std::unique_ptr<QMenu> SheetTabBar::contextMenu(QPointF point)
{
    const std::optional<int> tab = tabAt(point);
    if (!tab)
        return nullptr;
    // The menu has the bar as parent and the caller as owner. Deleting a child takes it off its
    // parent, so it is not deleted twice.
    auto menu = std::make_unique<QMenu>(this);
    for (const QString &title : {tr("Close Tab"), tr("Close Other Tabs"), tr("Rescan"), tr("Show in File Manager")}) {
        // The owner is told the entry by its translated title, so it has to compare with the same
        // translation. The tab index is the one at the time the menu was made.
        QAction *item = menu->addAction(title);
        item->setData(*tab);
        connect(item, &QAction::triggered, this, [this, item] {
            if (onMenuAction)
                onMenuAction(item->data().toInt(), item->text());
        });
    }
    return menu;
}

bool SheetTabBar::event(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    const auto *help = static_cast<QHelpEvent *>(event);
    const QString tip = toolTipAt(help->pos());
    if (tip.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
    } else {
        // The item's rectangle makes Qt take the tip away once the pointer leaves that item. A tip
        // that is not empty implies an item, so itemAt() has a value here.
        QToolTip::showText(help->globalPos(), tip, this, itemRect(*itemAt(help->pos())).toAlignedRect());
    }
    return true;
}

void SheetTabBar::mousePressEvent(QMouseEvent *event)
{
    const QPointF point = event->position();
    const std::optional<int> item = itemAt(point);
    if (!item || (event->button() != Qt::LeftButton && event->button() != Qt::MiddleButton))
        return;
    // The close button takes clicks 2 beyond its drawing on each side, the same reach as the hover
    // test in mouseMoveEvent(), so it reacts exactly where it lights up.
    const bool onCloseButton = isTab(*item) && closeRect(*item).adjusted(-2, -2, 2, 2).contains(point);
    // A middle click on "+" or Home ends here without effect.
    if (event->button() == Qt::MiddleButton || onCloseButton) {
        if (isTab(*item) && onClose)
            onClose(*item);
        return;
    }
    doItemAction(*item, QAccessibleActionInterface::pressAction());
}

void SheetTabBar::choose(int tab)
{
    const auto &callback = tab == m_selected ? onReselect : onSelect;
    if (callback)
        callback(tab);
}

QString SheetTabBar::closeAction()
{
    return tr("Close");
}

QString SheetTabBar::itemName(int item) const
{
    if (isHome(item))
        return tr("Home");
    // at() needs a valid index, so `item` must be below itemCount().
    return isPlus(item) ? tr("New Tab") : m_titles.at(item);
}

QRectF SheetTabBar::itemRect(int item) const
{
    if (isHome(item))
        return homeRect();
    return isPlus(item) ? plusRect() : tabRect(item);
}

QAccessible::Role SheetTabBar::itemRole(int item) const
{
    return isTab(item) ? QAccessible::PageTab : QAccessible::Button;
}

QAccessible::State SheetTabBar::itemState(int item) const
{
    QAccessible::State state;
    state.selectable = isTab(item);
    // The isTab() test matters when there are no tabs: the selected index may still be 0, and item
    // 0 is then the "+".
    state.selected = item == m_selected && isTab(item);
    return state;
}

QStringList SheetTabBar::itemActions(int item) const
{
    if (!isTab(item))
        return {QAccessibleActionInterface::pressAction()};
    return {QAccessibleActionInterface::pressAction(), closeAction()};
}

// The two buttons run their callback whatever the action is called. For a tab, any action but
// "Close" counts as a press.
void SheetTabBar::doItemAction(int item, const QString &action)
{
    if (isHome(item)) {
        if (onHome)
            onHome();
    } else if (isPlus(item)) {
        if (onNew)
            onNew();
    } else if (action == closeAction()) {
        if (onClose)
            onClose(item);
    } else {
        choose(item);
    }
}

void SheetTabBar::mouseMoveEvent(QMouseEvent *event)
{
    std::optional<int> hover;
    for (int tab = 0; tab < m_titles.size() && !hover; ++tab) {
        if (closeRect(tab).adjusted(-2, -2, 2, 2).contains(event->position()))
            hover = tab;
    }
    setHoverClose(hover);
}

void SheetTabBar::leaveEvent(QEvent *)
{
    setHoverClose(std::nullopt);
}

void SheetTabBar::setHoverClose(std::optional<int> tab)
{
    // Pointer moves come in quick succession; the bar is repainted just when the lit button
    // changes.
    if (tab == m_hoverClose)
        return;
    m_hoverClose = tab;
    update();
}

void SheetTabBar::contextMenuEvent(QContextMenuEvent *event)
{
    // exec() returns after the menu has closed and a chosen entry has reported, so the menu can be
    // destroyed right after it.
    if (const std::unique_ptr<QMenu> menu = contextMenu(event->pos()))
        menu->exec(event->globalPos());
}

QPixmap SheetTabBar::folderSymbol(qreal ratio)
{
    return BarSymbols::tinted(QStringLiteral("folder.fill"), QSizeF(16, 14), QColor(143, 184, 232), ratio);
}

void SheetTabBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), ChromeColors::tabBar());
    const QPixmap folder = folderSymbol(devicePixelRatioF());
    for (int tab = 0; tab < m_titles.size(); ++tab)
        paintTab(painter, tab, folder);
    paintPlus(painter);
    paintHome(painter);
}

void SheetTabBar::paintTab(QPainter &painter, int tab, const QPixmap &folder) const
{
    const QRectF r = tabRect(tab);
    const bool isSelected = tab == m_selected;
    // The tab's own colour also draws the cross below, which makes the cross look cut out of its
    // disc.
    const QColor colour = isSelected ? ChromeColors::toolbar() : ChromeColors::unselectedTab();
    painter.fillRect(r.adjusted(0.5, 0, -0.5, 0), colour);
    painter.fillRect(QRectF(r.right() - 1, 0, 1, r.height()), grey(0.2));

    const QRectF close = closeRect(tab);
    painter.setPen(Qt::NoPen);
    painter.setBrush(grey(m_hoverClose == tab ? 0.85 : 0.6));
    painter.drawEllipse(close);
    painter.setPen(QPen(colour, 1.4));
    drawCross(painter, close, 3.5);

    if (!folder.isNull())
        painter.drawPixmap(QRectF(close.right() + 7, r.center().y() - 7, 16, 14), folder, QRectF(folder.rect()));

    const QRectF title = titleRect(tab);
    painter.setFont(tabFont());
    painter.setPen(grey(isSelected ? 0.95 : 0.75));
    const QString text = QFontMetricsF(tabFont()).elidedText(m_titles.at(tab), Qt::ElideRight, title.width());
    painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter, text);
}

void SheetTabBar::paintPlus(QPainter &painter) const
{
    const QRectF square = plusRect();
    painter.setPen(QPen(grey(0.7), 1.2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(square.adjusted(1, 1, -1, -1));
    painter.setPen(QPen(grey(0.7), 1.4));
    const QPointF middle = square.center();
    // The disc is 14 across, and each stroke is 16 - 2 * 4.5 = 7 long.
    painter.drawLine(QPointF(middle.x(), square.top() + 4.5), QPointF(middle.x(), square.bottom() - 4.5));
    painter.drawLine(QPointF(square.left() + 4.5, middle.y()), QPointF(square.right() - 4.5, middle.y()));
}

void SheetTabBar::paintHome(QPainter &painter) const
{
    const QRectF square = homeRect();
    // The source rectangle counts the pixmap's own pixels: 16 points at a ratio of 2 are 32.
    painter.drawPixmap(square, Symbols::pixmap(Symbols::Symbol::House, square.size(), grey(0.7), devicePixelRatioF()),
                       QRectF(QPointF(), square.size() * devicePixelRatioF()));
}
