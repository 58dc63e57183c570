#pragma once

#include <QAction>
#include <QString>

// A menu item that names the command it sends (the delegate's action, such as "rotateCW")
// and carries an integer tag that some commands read (a rating, a colour class, a filter).
// The main menu and the photo context menu are made of these, so that one dispatcher
// answers both by the command's name. The tag is also the action's data().
//
// A command may act differently for a key than for a mouse choice (the question before a
// key changes every photo showing): triggeredByKey() tells them apart, since
// QAction::triggered does not say which.
//
// Main thread only.
class CommandAction : public QAction
{
    Q_OBJECT

public:
    CommandAction(const QString &title, const QString &command, int tag, QObject *parent);

    const QString &command() const { return m_command; }
    int tag() const { return data().toInt(); }

    // True while the shortcut of a CommandAction is being handled, that is while the
    // command it triggers runs because its key was pressed.
    static bool triggeredByKey() { return s_shortcutDepth > 0; }

protected:
    bool event(QEvent *event) override;

private:
    const QString m_command;
    static inline int s_shortcutDepth = 0;
};
