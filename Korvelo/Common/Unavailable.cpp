#include "Korvelo/Common/Unavailable.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStyle>
#include <QWidget>
#include <QWindow>

// What assistive tools read of a menu's items. Qt's own menu item gives a name, a shortcut
// and a state but never a description, so a greyed item's reason, kept as its status tip,
// would reach no screen reader: every menu and menu-bar item is made one that also gives
// its action's status tip as its description, and otherwise reads as Qt's own.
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
    QAccessible::Role role() const override
    {
        return m_action->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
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

// Only actions shown in a menu: elsewhere (tool buttons) the widget speaks for them.
QAccessibleInterface *menuItemAccess(const QString &className, QObject *object)
{
    auto *action = qobject_cast<QAction *>(object);
    if (className != QLatin1String("QAction") || !action || !menuHolding(*action))
        return nullptr;
    return new MenuItemInterface(action);
}

// Before any menu is first read: Qt keeps the interface it made for an item, and its own
// gives no description.
void installMenuItemAccess()
{
    static const bool installed = [] {
        QAccessible::installFactory(menuItemAccess);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace

void Unavailable::mark(QAction &item, const std::optional<QString> &why)
{
    installMenuItemAccess();
    item.setEnabled(!why);
    // An empty tool tip gives the item's own text back.
    item.setToolTip(why.value_or(QString()));
    // Also the item's accessible description, which goes with it when the item lights again.
    item.setStatusTip(why.value_or(QString()));
}

void Unavailable::mark(QWidget &control, const std::optional<QString> &why)
{
    // The control's own tip, kept while the reason stands in its place.
    static constexpr const char *ownTip = "unavailableOwnTip";
    if (why && !control.property(ownTip).isValid())
        control.setProperty(ownTip, control.toolTip());
    const QString tip = why.value_or(control.property(ownTip).toString());
    if (!why)
        control.setProperty(ownTip, QVariant());
    control.setEnabled(!why);
    control.setToolTip(tip);
    control.setStatusTip(why.value_or(QString()));
    // A screen reader says a greyed control is unavailable, and with this, why.
    control.setAccessibleDescription(why.value_or(QString()));
}
