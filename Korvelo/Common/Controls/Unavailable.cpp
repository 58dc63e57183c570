#include "Korvelo/Common/Controls/Unavailable.h"

#include "Korvelo/Common/Controls/MenuAccess.h"

#include <QAction>
#include <QWidget>

void Unavailable::mark(QAction &item, const std::optional<QString> &why)
{
    MenuAccess::install();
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
