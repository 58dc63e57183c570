#include "Korvelo/Common/Controls/CommandAction.h"

#include <QEvent>

CommandAction::CommandAction(const QString &title, const QString &command, int tag, QObject *parent)
    : QAction(title, parent)
    , m_command(command)
{
    setData(tag);
}

bool CommandAction::event(QEvent *event)
{
    if (event->type() != QEvent::Shortcut)
        return QAction::event(event);
    // QAction handles its shortcut by triggering at once, so the command runs inside.
    ++s_shortcutDepth;
    const bool handled = QAction::event(event);
    --s_shortcutDepth;
    return handled;
}
