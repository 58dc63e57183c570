#include "Korvelo/Shell/AppInfo.h"

#include "KorveloCore/ContentCredentials/Provenance.h"

#include <QCoreApplication>
#include <QDesktopServices>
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
    const QString path = QDir(Provenance::resourceFolder()).filePath(QStringLiteral("Korvelo-Event-Guide.pdf"));
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
}

void openGuide()
{
    QDesktopServices::openUrl(guide().value_or(site()));
}

std::optional<QUrl> supportMessage(const QString &version)
{
    const QByteArray subject = QUrl::toPercentEncoding(QStringLiteral("Korvelo ") + version);
    const QUrl message(QStringLiteral("mailto:%1?subject=%2").arg(supportAddress(), QString::fromLatin1(subject)), QUrl::StrictMode);
    if (!message.isValid())
        return std::nullopt;
    return message;
}

void writeToUs()
{
    if (const std::optional<QUrl> message = supportMessage(QCoreApplication::applicationVersion()))
        QDesktopServices::openUrl(*message);
}

} // namespace AppInfo
