/*
 * Rebuilds the submenu from scratch on each fill and stores each application's path as a dynamic
 * property on its item, so a handler that gets the item from `send` can read the path back through
 * applicationOf().
 */
#include "Korvelo/MainWindow/EditInMenu.h"

#include "Korvelo/Common/Controls/CommandAction.h"
#include "Korvelo/Common/Controls/Unavailable.h"

#include <QDir>
#include <QMenu>

namespace {

const char applicationProperty[] = "korveloApplication";

bool samePath(const QString &a, const QString &b)
{
    // Compares cleaned text only: "/Apps/Foo/" equals "/Apps/Foo", but a symbolic link and its
    // target differ.
    return QDir::cleanPath(a) == QDir::cleanPath(b);
}

} // namespace

void EditInMenu::fill(QMenu &menu, const QList<EditorApp> &apps, const std::optional<QString> &preferred,
                      const QString &emptyTitle, const std::function<void(CommandAction &)> &send)
{
    menu.clear();
    for (const EditorApp &app : apps.mid(0, mostListed)) {
        auto *item = new CommandAction(app.name, QStringLiteral("editWith"), 0, &menu);
        item->setProperty(applicationProperty, app.path);
        item->setIcon(QIcon(app.icon.pixmap(16, 16)));
        item->setCheckable(true);
        item->setChecked(preferred && samePath(app.path, *preferred));
        QObject::connect(item, &QAction::triggered, item, [send, item] {
            if (send)
                send(*item);
        });
        menu.addAction(item);
    }
    if (menu.isEmpty())
        Unavailable::mark(*menu.addAction(emptyTitle), emptyTitle);
}

std::optional<QString> EditInMenu::applicationOf(const QAction &item)
{
    // A property that was never set reads as an invalid QVariant, which tells other items apart.
    const QVariant path = item.property(applicationProperty);
    return path.isValid() ? std::optional(path.toString()) : std::nullopt;
}
