#include "Korvelo/Common/Controls/Unavailable.h"

#include "Korvelo/Common/Controls/GreyedReason.h"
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
    GreyedReason::enable(control, why);
}
