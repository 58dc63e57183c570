/*
 * Turns session bus signals into calls of the std::function members. listen() connects each name
 * to the one slot received(), which compares the signal's member with those names, checks the
 * argument where one is needed and runs the matching action. A new hook therefore needs an entry
 * in names(), or it is never heard, and a branch in received(), or nothing happens.
 */
#include "Korvelo/Shell/TestHooks.h"

#include "Korvelo/Shell/ApplicationBus.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace {

const QString sendToLiveRequestsHook = QStringLiteral("sendToLiveRequests");
const QString dropOnSheetHook = QStringLiteral("dropOnSheet");
const QString ingestFolderHook = QStringLiteral("ingestFolder");
const QString openFolderHook = QStringLiteral("openFolder");
const QString openFolderRecursiveHook = QStringLiteral("openFolderRecursive");
const QString spaceSaverDropHook = QStringLiteral("spaceSaverDrop");

std::optional<QString> text(const QVariantList &arguments)
{
    // The type is checked because toString() would turn a number into text: 5 would become the
    // path "5".
    if (arguments.isEmpty() || arguments.first().typeId() != QMetaType::QString)
        return std::nullopt;
    return arguments.first().toString();
}

template<typename Action, typename... Arguments>
void run(const Action &action, Arguments &&...arguments)
{
    // Calling an empty std::function throws std::bad_function_call.
    if (action)
        action(std::forward<Arguments>(arguments)...);
}

} // namespace

const QString &TestHooks::interfaceName()
{
    static const QString name = ApplicationBus::id() + QStringLiteral(".test");
    return name;
}

const QString &TestHooks::objectPath()
{
    static const QString path = ApplicationBus::objectPath() + QStringLiteral("/test");
    return path;
}

const QStringList &TestHooks::names()
{
    static const QStringList all{sendToLiveRequestsHook, dropOnSheetHook,         ingestFolderHook,
                                 openFolderHook,         openFolderRecursiveHook, spaceSaverDropHook};
    return all;
}

std::optional<QString> TestHooks::onePath(const QVariantList &arguments)
{
    const std::optional<QString> path = text(arguments);
    if (!path || path->trimmed().isEmpty())
        return std::nullopt;
    // Handed on untrimmed, since a path can begin or end with a space.
    return path;
}

QStringList TestHooks::pathList(const QVariantList &arguments)
{
    QStringList paths;
    for (const QString &line : text(arguments).value_or(QString()).split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            paths.append(line);
    return paths;
}

TestHooks::TestHooks(QObject *parent)
    : QObject(parent)
{
}

bool TestHooks::listen()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    // A failed connection doesn't stop the loop: the other hooks are still tried, and the result
    // is false.
    bool listening = true;
    for (const QString &name : names())
        listening &= bus.connect(QString(), objectPath(), interfaceName(), name, this, SLOT(received(QDBusMessage)));
    return listening;
}

void TestHooks::received(const QDBusMessage &message)
{
    const QString &hook = message.member();
    const QVariantList arguments = message.arguments();
    if (hook == sendToLiveRequestsHook) {
        run(sendToLiveRequests);
    } else if (hook == dropOnSheetHook) {
        run(dropOnSheet, pathList(arguments));
    } else if (hook == spaceSaverDropHook) {
        run(spaceSaverDrop, pathList(arguments));
    } else if (const std::optional<QString> path = onePath(arguments)) {
        // Reached only with a usable path, so a blank or missing one runs nothing. Both open hooks
        // share one action, and the recursive one passes true.
        if (hook == ingestFolderHook)
            run(ingestFolder, *path);
        else if (hook == openFolderHook || hook == openFolderRecursiveHook)
            run(openFolder, *path, hook == openFolderRecursiveHook);
    }
}
