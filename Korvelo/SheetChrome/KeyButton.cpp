/*
 * Backs the button with its own accessible interface, which asks the button for its state on each
 * query and keeps no copy. The first button made installs the factory for that interface. A press
 * sent by a screen reader goes through click(), so the owner hears it as it would a mouse press
 * and decides the new state with setOn.
 */
#include "Korvelo/SheetChrome/KeyButton.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

class KeyButtonInterface : public QAccessibleWidget
{
public:
    explicit KeyButtonInterface(KeyButton *button)
        : QAccessibleWidget(button, QAccessible::Button)
    {
        addControllingSignal(QStringLiteral("clicked(bool)"));
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return button()->isOn() ? QStringLiteral("on") : QStringLiteral("off");
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = button()->isOn();
        return state;
    }

    QStringList actionNames() const override { return {pressAction()}; }

    void doAction(const QString &name) override
    {
        if (name == pressAction())
            button()->click();
    }

private:
    KeyButton *button() const { return static_cast<KeyButton *>(widget()); }
};

QAccessibleInterface *makeInterface(const QString &className, QObject *object)
{
    // Qt asks with each class name up the object's inheritance chain, so a subclass of KeyButton
    // ends up here too; null passes the query on.
    if (className == QLatin1String("KeyButton") && object->isWidgetType())
        return new KeyButtonInterface(static_cast<KeyButton *>(object));
    return nullptr;
}

} // namespace

KeyButton::KeyButton(const QString &symbol, const QString &label, QWidget *parent)
    : QToolButton(parent)
    , m_symbol(symbol)
{
    // A static's initialiser runs once, so further buttons add no second factory.
    static const bool installed = [] {
        QAccessible::installFactory(makeInterface);
        return true;
    }();
    Q_UNUSED(installed);
    setAccessibleName(label);
}

void KeyButton::setOn(bool on)
{
    const bool changed = on != m_on;
    m_on = on;
    if (changed && QAccessible::isActive()) {
        QAccessible::State state;
        // The bits of a change event mark which states changed, not their new values, so checked
        // is set even when the button goes off.
        state.checked = true;
        QAccessibleStateChangeEvent event(this, state);
        QAccessible::updateAccessibility(&event);
    }
}
