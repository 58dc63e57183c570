#pragma once

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>

// Ticks or unticks `control` as a screen reader does, through its accessible "toggle"
// action: the button's state changes with no click.
inline void screenReaderToggles(QAbstractButton *control)
{
    QAccessible::queryAccessibleInterface(control)->actionInterface()->doAction(
        QAccessibleActionInterface::toggleAction());
}
