/*
 * Supplies the program's web, guide and mail addresses and opens them through DesktopApps. Both
 * opening functions have a simpler address to fall back on: openGuide uses the site, writeToUs a
 * message without a subject.
 */
#include "Korvelo/Shell/Home/AppInfo.h"

#include "KorveloCore/ContentCredentials/Provenance.h"
#include "Platform/Desktop/DesktopApps.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace AppInfo {

QUrl site()
{
    static const QUrl address(QStringLiteral("https://korvelo.app"));
    return address;
}

QString siteDomain()
{
    return site().host();
}

QString supportAddress()
{
    return QStringLiteral("support@korvelo.app");
}

std::optional<QUrl> guide()
{
    // Looked up on each call, and a folder of that name does not count as the guide.
    const QString path = QDir(Provenance::resourceFolder()).filePath(QStringLiteral("Korvelo-Event-Guide.pdf"));
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
}

std::optional<QString> openGuide()
{
    return DesktopApps::open(guide().value_or(site()));
}

std::optional<QUrl> supportMessage(const QString &version)
{
    // Encoding keeps characters such as `&` or `+` in the version from being read as part of the
    // URL: "1.2+3" gives the subject "Korvelo%201.2%2B3".
    const QByteArray subject = QUrl::toPercentEncoding(QStringLiteral("Korvelo ") + version);
    const QUrl message(QStringLiteral("mailto:%1?subject=%2").arg(supportAddress(), QString::fromLatin1(subject)), QUrl::StrictMode);
    if (!message.isValid())
        return std::nullopt;
    return message;
}

std::optional<QString> writeToUs()
{
    const std::optional<QUrl> message = supportMessage(QCoreApplication::applicationVersion());
    return DesktopApps::open(message.value_or(QUrl(QStringLiteral("mailto:") + supportAddress())));
}

} // namespace AppInfo
