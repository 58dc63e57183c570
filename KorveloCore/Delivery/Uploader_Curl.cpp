#include "KorveloCore/Delivery/Uploader.h"

#include "KorveloCore/Delivery/CurlConfiguration.h"

#include <QFileInfo>
#include <QUrl>

namespace Uploader {

namespace {

const QString curlTool = QStringLiteral("/usr/bin/curl");

// The path part of the URL: "/" stays, a space, "%", "#", "?" and quotes are encoded.
QString encodedPath(const QString &path)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(path, QByteArrayLiteral("/!$&'()*+,;=:@~")));
}

} // namespace

void curl(const QString &file, const QString &folder, const UploadConnection &connection,
          const std::optional<QString> &password)
{
    const int port = connection.port.value_or(connection.defaultPort());
    const QString remotePath = folder + (folder.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/"))
                               + QFileInfo(file).fileName();
    CurlConfiguration configuration;
    // The scheme stays ftp for FTPS: explicit TLS on the usual port, required by "ssl-reqd".
    configuration.add(QStringLiteral("url"),
                      QStringLiteral("ftp://%1:%2%3").arg(connection.host).arg(port).arg(encodedPath(remotePath)),
                      QStringLiteral("server address or folder"));
    configuration.add(QStringLiteral("upload-file"), file, QStringLiteral("file path “%1”").arg(file));
    configuration.add(QStringLiteral("user"), connection.user + QLatin1Char(':') + password.value_or(QString()),
                      QStringLiteral("user name or password"));
    configuration.add(QStringLiteral("ftp-create-dirs"));
    configuration.add(QStringLiteral("silent"));
    configuration.add(QStringLiteral("show-error"));
    configuration.add(QStringLiteral("connect-timeout = 20"));
    if (connection.kind == UploadConnection::Kind::ftps)
        configuration.add(QStringLiteral("ssl-reqd"));
    if (!connection.passive)
        configuration.add(QStringLiteral("ftp-port = -"));
    run(curlTool, {QStringLiteral("-K"), QStringLiteral("-")}, configuration.text());
}

} // namespace Uploader
