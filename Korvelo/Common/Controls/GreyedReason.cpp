#include "Korvelo/Common/Controls/GreyedReason.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFileDialog>
#include <QWidget>

namespace {

// What the control said before its reason stood in: its own status text, description and,
// for a part of Qt's file dialog, tool tip.
constexpr const char *ownStatus = "greyedReasonOwnStatus";
constexpr const char *ownDescription = "greyedReasonOwnDescription";
constexpr const char *ownDialogTip = "greyedReasonOwnDialogTip";
// What the reason made of them, to tell a change of the control's own from it.
constexpr const char *toldStatus = "greyedReasonToldStatus";
constexpr const char *toldDescription = "greyedReasonToldDescription";
// The tool tip the control had before enable() put its reason there.
constexpr const char *ownTip = "greyedReasonOwnTip";

// Greyed in its own right, not as part of a greyed window or panel, whose parts keep
// their own tips for help.
bool greyedItself(const QWidget &control)
{
    return control.testAttribute(Qt::WA_ForceDisabled);
}

const QFileDialog *fileDialogOf(const QWidget &control)
{
    for (QWidget *up = control.parentWidget(); up; up = up->parentWidget())
        if (auto *dialog = qobject_cast<const QFileDialog *>(up))
            return dialog;
    return nullptr;
}

// Qt's own file dialog greys its parts with a tip that only names them, or none: its parts
// are known by their object names, its Open (or Use, or Save) as the accepting button of
// its button box.
std::optional<QString> fileDialogReason(const QWidget &control)
{
    const QFileDialog *dialog = fileDialogOf(control);
    if (!dialog)
        return std::nullopt;
    const bool folders = dialog->fileMode() == QFileDialog::Directory;
    const QString name = control.objectName();
    if (name == QLatin1String("backButton"))
        return QStringLiteral("No folder was shown before this one.");
    if (name == QLatin1String("forwardButton"))
        return QStringLiteral("Forward goes back to where Back came from: go back first.");
    if (name == QLatin1String("toParentButton"))
        return QStringLiteral("This is the top folder.");
    if (name == QLatin1String("newFolderButton"))
        return QStringLiteral("This folder can't take a new folder.");
    if (name == QLatin1String("fileTypeCombo"))
        return folders ? QStringLiteral("This window chooses a folder: it lists no kinds of file.")
                       : QStringLiteral("This window lists one kind of file.");
    const auto *box = qobject_cast<const QDialogButtonBox *>(control.parentWidget());
    auto *button = qobject_cast<QAbstractButton *>(const_cast<QWidget *>(&control));
    if (box && button && box->buttonRole(button) == QDialogButtonBox::AcceptRole)
        return folders ? QStringLiteral("Choose a folder in the list, or type its name, first.")
                       : QStringLiteral("Choose a file in the list, or type its name, first.");
    return std::nullopt;
}

// Why the greyed `control` is greyed: the program's reason is its tool tip.
std::optional<QString> reasonOf(const QWidget &control)
{
    if (std::optional<QString> reason = fileDialogReason(control))
        return reason;
    return control.toolTip().isEmpty() ? std::nullopt : std::optional(control.toolTip());
}

// The reason, then what the control says of itself, unless that tells the reason already.
QString heard(const QString &why, const QString &own)
{
    if (own.contains(why))
        return own;
    return own.isEmpty() ? why : why + QLatin1Char(' ') + own;
}

// Keeps what the control says of itself: the first time its reason stands in, and again
// when its own code said something new meanwhile (Qt's dialogs name their parts after
// greying them).
void keepOwn(QWidget &control, const char *own, const char *told, const QString &now)
{
    if (!control.property(own).isValid() || now != control.property(told).toString())
        control.setProperty(own, now);
}

void tellReason(QWidget &control, const QString &why)
{
    keepOwn(control, ownStatus, toldStatus, control.statusTip());
    keepOwn(control, ownDescription, toldDescription, control.accessibleDescription());
    const QString description = heard(why, control.property(ownDescription).toString());
    control.setProperty(toldStatus, why);
    control.setProperty(toldDescription, description);
    control.setStatusTip(why);
    control.setAccessibleDescription(description);
    // A part of Qt's dialog shows its reason as its tip too; the change comes back here.
    if (control.toolTip() != why) {
        control.setProperty(ownDialogTip, control.toolTip());
        control.setToolTip(why);
    }
}

void giveBackOwn(QWidget &control)
{
    if (!control.property(ownStatus).isValid())
        return;
    const QString status = control.property(ownStatus).toString();
    const QString description = control.property(ownDescription).toString();
    const QVariant tip = control.property(ownDialogTip);
    for (const char *kept : {ownStatus, ownDescription, ownDialogTip, toldStatus, toldDescription})
        control.setProperty(kept, QVariant());
    control.setStatusTip(status);
    control.setAccessibleDescription(description);
    if (tip.isValid())
        control.setToolTip(tip.toString());
}

// Tells `control` its reason while it is greyed with one, else gives it back its own words.
void follow(QWidget &control)
{
    const std::optional<QString> reason = greyedItself(control) ? reasonOf(control) : std::nullopt;
    if (reason)
        tellReason(control, *reason);
    else
        giveBackOwn(control);
}

class Watcher : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!watched->isWidgetType())
            return false;
        auto &widget = *static_cast<QWidget *>(watched);
        if (event->type() == QEvent::EnabledChange || event->type() == QEvent::ToolTipChange)
            follow(widget);
        // Qt's file dialog names its parts once they are greyed: shown, they are named.
        else if (event->type() == QEvent::Show && qobject_cast<QFileDialog *>(&widget))
            for (QWidget *part : widget.findChildren<QWidget *>())
                if (greyedItself(*part))
                    follow(*part);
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
            if (greyedItself(*control))
                follow(*control);
        return made;
    }();
    Q_UNUSED(watcher);
}

void GreyedReason::enable(QWidget &control, bool enabled, const QString &whyNot)
{
    install();
    if (enabled) {
        // Lit first, so that the tip given back is not taken for a reason.
        control.setEnabled(true);
        if (control.property(ownTip).isValid()) {
            control.setToolTip(control.property(ownTip).toString());
            control.setProperty(ownTip, QVariant());
        }
        return;
    }
    if (!control.property(ownTip).isValid())
        control.setProperty(ownTip, control.toolTip());
    control.setToolTip(whyNot);
    control.setEnabled(false);
}

void GreyedReason::enable(QWidget &control, const std::optional<QString> &whyNot)
{
    enable(control, !whyNot, whyNot.value_or(QString()));
}
