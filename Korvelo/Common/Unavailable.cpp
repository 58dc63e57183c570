#include "Korvelo/Common/Unavailable.h"

#include <QAction>
#include <QWidget>

void Unavailable::mark(QAction &item, const std::optional<QString> &why)
{
    item.setEnabled(!why);
    // An empty tool tip gives the item's own text back.
    item.setToolTip(why.value_or(QString()));
    item.setStatusTip(why.value_or(QString()));
}

void Unavailable::mark(QWidget &control, const QString &why)
{
    control.setEnabled(false);
    control.setToolTip(why);
    control.setStatusTip(why);
}
