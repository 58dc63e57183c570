#include "KorveloCore/Delivery/Uploader.h"

#include "KorveloCore/Delivery/PrivateFolder.h"
#include "KorveloCore/Delivery/SftpBatch.h"
#include "Platform/AtomicFile.h"

#include <QFile>

#include <sys/stat.h>

#include <cerrno>

namespace Uploader {

namespace {

const QString sftpTool = QStringLiteral("/usr/bin/sftp");

// Prints the password from the child's own environment, so it is written to no file.
const QByteArray askpassScript = QByteArrayLiteral("#!/bin/sh\nprintf '%s\\n' \"$KV_SFTP_PASSWORD\"\n");

QString writtenAskpass(const PrivateFolder &folder)
{
    const QString path = folder.file(QStringLiteral("askpass"));
    AtomicFile::write(path, askpassScript);
    if (::chmod(QFile::encodeName(path).constData(), 0700) != 0)
        throw AtomicFile::Failure(path, errno);
    return path;
}

} // namespace

void sftp(const QStringList &files, const QString &folder, const UploadConnection &connection,
          const std::optional<QString> &password)
{
    // Refuses hostile paths before anything is made or started.
    const QString batch = SftpBatch::text(folder, files);
    const PrivateFolder working(QStringLiteral("kv-sftp-"));
    const QString batchFile = working.file(QStringLiteral("batch"));
    AtomicFile::write(batchFile, batch.toUtf8());
    const bool withPassword = password && !password->isEmpty();
    // sftp's "-b" turns batch mode on, which forbids asking for a password; the first value
    // of an option wins, so a password login says otherwise before "-b".
    QStringList arguments;
    if (withPassword)
        arguments << QStringLiteral("-o") << QStringLiteral("BatchMode=no");
    arguments << QStringLiteral("-b") << batchFile << QStringLiteral("-P")
              << QString::number(connection.port.value_or(connection.defaultPort())) << QStringLiteral("-o")
              << QStringLiteral("StrictHostKeyChecking=accept-new") << QStringLiteral("-o") << QStringLiteral("ConnectTimeout=20");
    QMap<QString, QString> env;
    if (withPassword) {
        arguments << QStringLiteral("-o") << QStringLiteral("PreferredAuthentications=password,keyboard-interactive")
                  << QStringLiteral("-o") << QStringLiteral("NumberOfPasswordPrompts=1");
        env = {
            {QStringLiteral("SSH_ASKPASS"), writtenAskpass(working)},
            {QStringLiteral("SSH_ASKPASS_REQUIRE"), QStringLiteral("force")},
            {QStringLiteral("KV_SFTP_PASSWORD"), *password},
            {QStringLiteral("DISPLAY"), QStringLiteral(":0")},
        };
    } else {
        arguments << QStringLiteral("-o") << QStringLiteral("BatchMode=yes");
    }
    arguments << connection.user + QLatin1Char('@') + connection.host;
    run(sftpTool, arguments, std::nullopt, env);
}

} // namespace Uploader
