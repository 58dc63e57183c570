// The commands of the main menu and the photo context menu, by the name each item sends.
// Nearly all of them forward to the main window controller.
#include "Korvelo/Shell/AppDelegate.h"

#include "Korvelo/Common/CommandAction.h"

#include <QHash>

namespace {

using Command = std::function<void(AppDelegate &delegate, const CommandAction &item)>;

const QHash<QString, Command> &commands()
{
    static const QHash<QString, Command> table{
        {QStringLiteral("toggleSimpleMenus"), [](AppDelegate &delegate, const CommandAction &) { delegate.toggleSimpleMenus(); }},
        {QStringLiteral("showHome"), [](AppDelegate &delegate, const CommandAction &) { delegate.showHome(); }},
    };
    return table;
}

} // namespace

void AppDelegate::perform(CommandAction &item)
{
    if (const auto command = commands().constFind(item.command()); command != commands().cend())
        (*command)(*this, item);
}
