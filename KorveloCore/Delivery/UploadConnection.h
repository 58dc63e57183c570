#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// A saved way to reach a client's or an agency's server. Its password is not here: it
// lives in the keyring under the connection's id (UploadKeychain).
struct UploadConnection
{
    enum class Kind { ftp, ftps, sftp };

    QUuid id = QUuid::createUuid();
    QString name = QStringLiteral("New connection");
    Kind kind = Kind::sftp;
    QString host;
    std::optional<int> port;
    QString user;
    // May hold template variables, which the caller expands before an upload.
    QString folder = QStringLiteral("/");
    // FTP passive mode; FTP and FTPS only.
    bool passive = true;

    bool operator==(const UploadConnection &) const = default;

    // 22 for SFTP, 21 for FTP and FTPS alike (explicit TLS, never port 990).
    int defaultPort() const;

    // The texts the user reads, which are also the stored values.
    static QString toString(Kind kind);
    static std::optional<Kind> kindFromString(const QString &text);
    static QList<Kind> allKinds();

    // "port" is left out while unset; reading needs every other key.
    QJsonObject toJson() const;
    static std::optional<UploadConnection> fromJson(const QJsonObject &object);

    // The saved list ("uploadConnections"); empty when nothing is stored or any record
    // does not read.
    static QList<UploadConnection> saved();
    // Replaces the saved list. A stored value that does not read whole is first kept
    // aside under a dated key, so the records the reader could not take are not lost.
    static void setSaved(const QList<UploadConnection> &connections);
};
