#include "KorveloCore/Delivery/Uploader.h"

#include "KorveloCore/Delivery/PrivateFolder.h"
#include "KorveloCore/Delivery/SftpBatch.h"
#include "Platform/Files/AtomicFile.h"

#include <QFile>
#include <QFileInfo>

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
        throw AtomicFile::failure(path, errno);
    return path;
}

// One sftp session running `batch`. Its bound once connected is what transfer() watches,
// sftp's own traffic: ssh's keep-alives are answered by a server whose file process has
// stalled, so they can't tell a stall.
QByteArray runSftp(const QString &batch, const UploadConnection &connection, const std::optional<QString> &password,
                   const ToolCancel &cancel)
{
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
    return transfer(sftpTool, arguments, std::nullopt, env, cancel, connection.host);
}

QStringList namesOf(const QList<SftpBatch::Part> &parts)
{
    QStringList names;
    for (const SftpBatch::Part &part : parts)
        names.append(part.name);
    return names;
}

} // namespace

void sftpRemove(const QStringList &names, const QString &folder, const UploadConnection &connection,
                const std::optional<QString> &password)
{
    runSftp(SftpBatch::placing(folder, {}, names), connection, password, {});
}

// The first session sends every file under its temporary name and lists it; the second
// names the files whose whole size arrived and removes the other temporaries, also after
// the first session failed part-way, so the files before a full disk still arrive.
void sftp(const QStringList &files, const QString &folder, const UploadConnection &connection,
          const std::optional<QString> &password, const Progress &progress, const ToolCancel &cancel)
{
    QList<SftpBatch::Part> parts;
    for (const QString &file : files)
        parts.append({file, partName()});
    // Refuses hostile paths before anything is made or started.
    const QString sending = SftpBatch::sending(folder, parts);
    std::optional<Failure> failed;
    QByteArray said;
    try {
        said = runSftp(sending, connection, password, cancel);
    } catch (const Failure &failure) {
        // A session that never reached a put left nothing; a cancelled one ends at once,
        // once its temporaries are gone.
        if (!failure.output().contains("sftp> put "))
            throw;
        if (cancel.isCancelled()) {
            removeLeftParts(namesOf(parts), folder, connection, password);
            throw;
        }
        failed = failure;
        said = failure.output();
    }
    const QHash<QString, qint64> sizes = SftpBatch::listedSizes(said);
    QList<SftpBatch::Part> placed;
    QList<SftpBatch::Part> dropped;
    for (const SftpBatch::Part &part : parts) {
        if (sizes.value(part.name, -1) == QFileInfo(part.file).size()) {
            placed.append(part);
            continue;
        }
        dropped.append(part);
        if (!failed)
            failed = shortArrival(part.file, sizes.value(part.name, 0), connection.host);
    }
    try {
        runSftp(SftpBatch::placing(folder, placed, namesOf(dropped)), connection, password, cancel);
    } catch (const Failure &) {
        removeLeftParts(namesOf(parts), folder, connection, password);
        throw;
    }
    for (const SftpBatch::Part &part : placed)
        progress(part.file);
    if (failed)
        throw *failed;
}

} // namespace Uploader
