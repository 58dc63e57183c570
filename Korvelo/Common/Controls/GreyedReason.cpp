#include "Korvelo/Common/Controls/GreyedReason.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace {

// What the control said before its reason stood in: its own status text and description.
constexpr const char *ownStatus = "greyedReasonOwnStatus";
constexpr const char *ownDescription = "greyedReasonOwnDescription";

// Greyed in its own right, not as part of a greyed window or panel, whose parts keep
// their own tips for help.
bool greyedItself(const QWidget &control)
{
    return control.testAttribute(Qt::WA_ForceDisabled);
}

// The reason, then what the control says of itself, unless that tells the reason already.
QString heard(const QString &why, const QString &own)
{
    if (own.contains(why))
        return own;
    return own.isEmpty() ? why : why + QLatin1Char(' ') + own;
}

void tellReason(QWidget &control)
{
    if (!control.property(ownStatus).isValid()) {
        control.setProperty(ownStatus, control.statusTip());
        control.setProperty(ownDescription, control.accessibleDescription());
    }
    const QString why = control.toolTip();
    control.setStatusTip(why);
    control.setAccessibleDescription(heard(why, control.property(ownDescription).toString()));
}

void giveBackOwn(QWidget &control)
{
    if (!control.property(ownStatus).isValid())
        return;
    control.setStatusTip(control.property(ownStatus).toString());
    control.setAccessibleDescription(control.property(ownDescription).toString());
    control.setProperty(ownStatus, QVariant());
    control.setProperty(ownDescription, QVariant());
}

class Watcher : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if ((event->type() == QEvent::EnabledChange || event->type() == QEvent::ToolTipChange)
            && watched->isWidgetType()) {
            auto &control = *static_cast<QWidget *>(watched);
            if (greyedItself(control) && !control.toolTip().isEmpty())
                tellReason(control);
            else
                giveBackOwn(control);
        }
        return false;
    }
};

} // namespace

void GreyedReason::install()
{
    static Watcher *const watcher = [] {
        auto *made = new Watcher(qApp);
        qApp->installEventFilter(made);
        // Controls greyed before: the windows built with the program's first objects.
        for (QWidget *control : QApplication::allWidgets())
            if (greyedItself(*control) && !control->toolTip().isEmpty())
                tellReason(*control);
        return made;
    }();
    Q_UNUSED(watcher);
}
