#include "KorveloCore/Delivery/Uploader.h"

#include "KorveloCore/Delivery/CurlConfiguration.h"
#include "KorveloCore/Delivery/CurlExit.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace Uploader {

namespace {

const QString curlTool = QStringLiteral("/usr/bin/curl");

// The path part of the URL: "/" stays, a space, "%", "#", "?" and quotes are encoded.
QString encodedPath(const QString &path)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(path, QByteArrayLiteral("/!$&'()*+,;=:@~")));
}

QString inFolder(const QString &folder, const QString &name)
{
    return folder + (folder.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + name;
}

// The same path from the login folder, as an FTP command takes it: "/a/b" and "x" give "a/b/x".
QString fromLogin(const QString &folder, const QString &name)
{
    return inFolder(folder, name).mid(1);
}

// What every call to the server says: where and who. Its bound once connected is what
// transfer() watches, curl's own traffic.
CurlConfiguration ftpSession(const UploadConnection &connection, const std::optional<QString> &password,
                             const QString &remotePath)
{
    const int port = connection.port.value_or(connection.defaultPort());
    CurlConfiguration configuration;
    // The scheme stays ftp for FTPS: explicit TLS on the usual port, required by "ssl-reqd".
    configuration.add(QStringLiteral("url"),
                      QStringLiteral("ftp://%1:%2%3").arg(connection.host).arg(port).arg(encodedPath(remotePath)),
                      QStringLiteral("server address or folder"));
    configuration.add(QStringLiteral("user"), connection.user + QLatin1Char(':') + password.value_or(QString()),
                      QStringLiteral("user name or password"));
    configuration.add(QStringLiteral("silent"));
    configuration.add(QStringLiteral("show-error"));
    configuration.add(QStringLiteral("connect-timeout = 20"));
    if (connection.kind == UploadConnection::Kind::ftps)
        configuration.add(QStringLiteral("ssl-reqd"));
    if (!connection.passive)
        configuration.add(QStringLiteral("ftp-port = -"));
    return configuration;
}

QByteArray runCurl(const CurlConfiguration &configuration, const UploadConnection &connection, const ToolCancel &cancel)
{
    return transfer(curlTool, {QStringLiteral("-K"), QStringLiteral("-")}, configuration.text(), {}, cancel, connection.host);
}

// FTP commands with no transfer; curl fails when the server refuses any of them. curl
// sends them right after logging in, before it changes folder, so their paths are from
// the login folder, as the paths of curl's URLs are.
void ftpCommands(const QStringList &commands, const UploadConnection &connection, const std::optional<QString> &password,
                 const ToolCancel &cancel)
{
    CurlConfiguration configuration = ftpSession(connection, password, QStringLiteral("/"));
    configuration.add(QStringLiteral("head"));
    for (const QString &command : commands)
        configuration.add(QStringLiteral("quote"), command, QStringLiteral("file name in “%1”").arg(command));
    runCurl(configuration, connection, cancel);
}

// The size the server gives for a file: curl's head of an FTP file asks SIZE and prints
// the answer as Content-Length.
std::optional<qint64> ftpSize(const QString &remotePath, const UploadConnection &connection,
                              const std::optional<QString> &password, const ToolCancel &cancel)
{
    CurlConfiguration configuration = ftpSession(connection, password, remotePath);
    configuration.add(QStringLiteral("head"));
    static const QRegularExpression length(QStringLiteral("^Content-Length: (\\d+)"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = length.match(QString::fromLatin1(runCurl(configuration, connection, cancel)));
    return match.hasMatch() ? std::optional(match.captured(1).toLongLong()) : std::nullopt;
}

// curl says only "Send failure" when the server closes the data connection mid-file,
// which vsftpd does when a write fails (a full disk, a quota), its "451" reply left
// unread. A server that then still answers for the part it kept is up and stopped
// taking the file; otherwise the connection itself dropped, as curl said.
Failure sendFailure(const Failure &failure, const QString &file, const QString &remotePart, const UploadConnection &connection,
                    const std::optional<QString> &password, const ToolCancel &cancel)
{
    if (cancel.isCancelled() || CurlExit::code(failure.toolsWords()) != 55)
        return failure;
    std::optional<qint64> held;
    try {
        held = ftpSize(remotePart, connection, password, cancel);
    } catch (const Failure &) {
        return failure;
    }
    if (!held || *held >= QFileInfo(file).size())
        return failure;
    return Failure(QStringLiteral("The server (%1) stopped taking “%2” after %3 of %4 bytes, as it does when its disk is full. "
                                  "Make room there, then upload again.")
                       .arg(connection.host, QFileInfo(file).fileName())
                       .arg(*held)
                       .arg(QFileInfo(file).size()));
}

} // namespace

void curlRemove(const QString &name, const QString &folder, const UploadConnection &connection,
                const std::optional<QString> &password)
{
    ftpCommands({QStringLiteral("DELE ") + fromLogin(folder, name)}, connection, password, {});
}

// Sent under a temporary name, its size on the server checked, then renamed: the steps
// each a call of curl, and the temporary removed when any of them fails.
void curl(const QString &file, const QString &folder, const UploadConnection &connection,
          const std::optional<QString> &password, const ToolCancel &cancel)
{
    const QString part = partName();
    const QString name = QFileInfo(file).fileName();
    CurlConfiguration sending = ftpSession(connection, password, inFolder(folder, part));
    sending.add(QStringLiteral("upload-file"), file, QStringLiteral("file path “%1”").arg(file));
    sending.add(QStringLiteral("ftp-create-dirs"));
    try {
        try {
            runCurl(sending, connection, cancel);
        } catch (const Failure &failure) {
            throw sendFailure(failure, file, inFolder(folder, part), connection, password, cancel);
        }
        if (const std::optional<qint64> held = ftpSize(inFolder(folder, part), connection, password, cancel);
            held != QFileInfo(file).size())
            throw shortArrival(file, held.value_or(0), connection.host);
        ftpCommands({QStringLiteral("RNFR ") + fromLogin(folder, part), QStringLiteral("RNTO ") + fromLogin(folder, name)},
                    connection, password, cancel);
    } catch (const Failure &) {
        // After a Cancel too: the hidden temporary is no use to anyone.
        removeLeftParts({part}, folder, connection, password);
        throw;
    }
}

} // namespace Uploader
