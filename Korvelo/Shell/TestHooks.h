#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <optional>

class QDBusMessage;

// Hooks by which a test script drives a running copy of the program: signals on the
// session bus, sent to the object path objectPath() with the interface interfaceName()
// (the application id followed by ".test"), the member being the hook's name and the one
// argument a string:
//   dbus-send --session --type=signal /org/korvelo/Korvelo/test
//             org.korvelo.Korvelo.test.openFolder string:/path/to/folder
// Listened for only when the environment variable "KV_UI_HOOKS" is set.
//
// Main thread only; the hooks run from the main event loop.
class TestHooks : public QObject
{
    Q_OBJECT

public:
    static const QString &interfaceName();
    static const QString &objectPath();
    // Every hook's name.
    static const QStringList &names();

    // The one path of a hook's arguments: none when the first argument is missing, not a
    // string or blank.
    static std::optional<QString> onePath(const QVariantList &arguments);
    // The paths of a list hook, one a line: blank lines dropped; a missing or non-string
    // argument gives none.
    static QStringList pathList(const QVariantList &arguments);

    explicit TestHooks(QObject *parent = nullptr);
    // Starts listening on the session bus; false when there is none.
    bool listen();

    // What each hook does; a hook whose action is unset does nothing.
    std::function<void()> sendToLiveRequests;
    std::function<void(const QStringList &paths)> dropOnSheet;
    std::function<void(const QString &path)> ingestFolder;
    std::function<void(const QString &path, bool recursive)> openFolder;
    std::function<void(const QStringList &paths)> spaceSaverDrop;

private slots:
    void received(const QDBusMessage &message);
};
