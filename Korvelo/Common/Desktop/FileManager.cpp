#include "Korvelo/Common/Desktop/FileManager.h"

#include "Platform/Desktop/DesktopApps.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>
#include <QUrl>

namespace FileManager {

std::optional<QString> showItems(const QStringList &paths)
{
    if (paths.isEmpty())
        return std::nullopt;
    QStringList uris;
    for (const QString &path : paths)
        uris.append(QUrl::fromLocalFile(path).toString());
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << uris << QString();
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return std::nullopt;
    return DesktopApps::open(QUrl::fromLocalFile(QFileInfo(paths.first()).path()));
}

} // namespace FileManager
