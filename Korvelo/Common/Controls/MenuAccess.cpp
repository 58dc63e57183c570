#include "Korvelo/Common/Controls/MenuAccess.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStyle>
#include <QWidget>
#include <QWindow>

namespace {

// The menu or menu bar showing the action. Qt's own item is told the one it was reached
// through; the action's first holder is the same in this program, where each action sits
// in one menu.
QWidget *menuHolding(const QAction &action)
{
    for (QObject *holder : action.associatedObjects())
        if (qobject_cast<QMenu *>(holder) || qobject_cast<QMenuBar *>(holder))
            return static_cast<QWidget *>(holder);
    return nullptr;
}

// "&Open && Close" reads "Open & Close".
QString withoutMnemonic(const QString &text)
{
    QString plain;
    plain.reserve(text.size());
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (text.at(at) == u'&' && at + 1 < text.size())
            ++at;
        plain.append(text.at(at));
    }
    return plain;
}

// The Alt key and the letter after a single "&", as Qt's own item reads it.
QString mnemonicKey(const QString &text)
{
    for (qsizetype at = 0; at + 1 < text.size(); ++at) {
        if (text.at(at) != u'&')
            continue;
        if (text.at(at + 1) != u'&')
            return QKeySequence(Qt::ALT).toString(QKeySequence::NativeText) + text.at(at + 1).toUpper();
        ++at;
    }
    return QString();
}

class MenuItemInterface : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    explicit MenuItemInterface(QAction *action) : m_action(action) {}

    bool isValid() const override { return m_action && menuHolding(*m_action); }
    QObject *object() const override { return m_action; }
    QWindow *window() const override
    {
        QWidget *holder = owner();
        return holder ? holder->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(owner()); }
    QAccessibleInterface *child(int index) const override
    {
        return index == 0 && submenu() ? QAccessible::queryAccessibleInterface(submenu()) : nullptr;
    }
    int childCount() const override { return submenu() ? 1 : 0; }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child && submenu() && child->object() == submenu() ? 0 : -1;
    }
    QString text(QAccessible::Text kind) const override
    {
        switch (kind) {
        case QAccessible::Name: return withoutMnemonic(m_action->text());
        case QAccessible::Description: return m_action->statusTip();
        case QAccessible::Accelerator:
            return m_action->shortcut().isEmpty() ? mnemonicKey(m_action->text()) : m_action->shortcut().toString();
        default: return QString();
        }
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        QWidget *holder = owner();
        QRect place;
        if (auto *bar = qobject_cast<QMenuBar *>(holder))
            place = bar->actionGeometry(m_action);
        else if (auto *menu = qobject_cast<QMenu *>(holder))
            place = menu->actionGeometry(m_action);
        return holder ? place.translated(holder->mapToGlobal(QPoint(0, 0))) : place;
    }
    // An item that can be ticked reads as a check box, ticked or not: Qt's bridge to AT-SPI
    // names every menu item's role "menu item" and leaves out whether it can be ticked, so
    // an unticked toggle would sound like a command.
    QAccessible::Role role() const override
    {
        if (m_action->isSeparator())
            return QAccessible::Separator;
        return m_action->isCheckable() ? QAccessible::CheckBox : QAccessible::MenuItem;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        QWidget *holder = owner();
        if (holder && (!holder->testAttribute(Qt::WA_WState_Visible) || !m_action->isVisible()))
            state.invisible = true;
        if (auto *menu = qobject_cast<QMenu *>(holder))
            state.focused = menu->activeAction() == m_action;
        else if (auto *bar = qobject_cast<QMenuBar *>(holder))
            state.focused = bar->activeAction() == m_action;
        if (holder && holder->style()->styleHint(QStyle::SH_Menu_MouseTracking))
            state.hotTracked = true;
        state.disabled = m_action->isSeparator() || !m_action->isEnabled();
        state.checkable = m_action->isCheckable();
        state.checked = m_action->isChecked();
        return state;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    QStringList actionNames() const override
    {
        if (m_action->isSeparator())
            return {};
        return {submenu() ? showMenuAction() : pressAction()};
    }
    void doAction(const QString &name) override
    {
        if (!m_action->isEnabled())
            return;
        if (name == pressAction()) {
            m_action->trigger();
            return;
        }
        if (name != showMenuAction())
            return;
        if (submenu() && submenu()->isVisible())
            submenu()->hide();
        else if (auto *bar = qobject_cast<QMenuBar *>(owner()))
            bar->setActiveAction(m_action);
        else if (auto *menu = qobject_cast<QMenu *>(owner()))
            menu->setActiveAction(m_action);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QWidget *owner() const { return m_action ? menuHolding(*m_action) : nullptr; }
    QMenu *submenu() const { return m_action ? m_action->menu() : nullptr; }

    QPointer<QAction> m_action;
};

// A menu or menu bar as assistive tools walk it: only the items it shows. Qt's own lists
// every action, hidden ones among them (marked invisible, which screen readers still
// read out); a hidden item is not there for a user who sees the menu either.
class ShownItemsInterface : public QAccessibleWidget
{
public:
    ShownItemsInterface(QWidget *holder, QAccessible::Role role)
        : QAccessibleWidget(holder, role)
    {
    }

    int childCount() const override { return int(shownItems().size()); }
    QAccessibleInterface *child(int index) const override
    {
        const QList<QAction *> items = shownItems();
        return index >= 0 && index < items.size() ? QAccessible::queryAccessibleInterface(items.at(index)) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child ? int(shownItems().indexOf(qobject_cast<QAction *>(child->object()))) : -1;
    }
    // A menu hangs under the item that opens it, as that item holds it as its child.
    QAccessibleInterface *parent() const override
    {
        if (auto *menu = qobject_cast<QMenu *>(widget()); menu && menuHolding(*menu->menuAction()))
            return QAccessible::queryAccessibleInterface(menu->menuAction());
        return QAccessibleWidget::parent();
    }
    QString text(QAccessible::Text kind) const override
    {
        if (auto *menu = qobject_cast<QMenu *>(widget()); menu && kind == QAccessible::Name && !menu->title().isEmpty())
            return withoutMnemonic(menu->title());
        return QAccessibleWidget::text(kind);
    }

private:
    QList<QAction *> shownItems() const
    {
        QList<QAction *> shown;
        for (QAction *item : widget()->actions())
            if (item->isVisible())
                shown.append(item);
        return shown;
    }
};

// Only actions shown in a menu: elsewhere (tool buttons) the widget speaks for them.
QAccessibleInterface *menuAccess(const QString &className, QObject *object)
{
    if (auto *action = qobject_cast<QAction *>(object))
        return className == QLatin1String("QAction") && menuHolding(*action) ? new MenuItemInterface(action) : nullptr;
    // Asked once, for the most derived class: a class of this program's own keeps Qt's
    // reading of the rest.
    if (className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    if (auto *menu = qobject_cast<QMenu *>(object))
        return new ShownItemsInterface(menu, QAccessible::PopupMenu);
    if (auto *bar = qobject_cast<QMenuBar *>(object))
        return new ShownItemsInterface(bar, QAccessible::MenuBar);
    return nullptr;
}

} // namespace

void MenuAccess::install()
{
    static const bool installed = [] {
        QAccessible::installFactory(menuAccess);
        return true;
    }();
    Q_UNUSED(installed);
}
