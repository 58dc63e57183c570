/*
 * Holds the steps that FTP and SFTP uploads share and picks the tool by the connection's kind.
 * upload() normalises the folder, then gives SFTP the whole list in one call and FTP or FTPS one
 * file at a time. transfer() wraps run() so that a tool's error text reaches the user as a
 * sentence. testConnection() goes through the same upload and removal as real files do.
 */
#include "KorveloCore/Delivery/Uploader.h"

#include "KorveloCore/Delivery/DeliveryLog.h"
#include "KorveloCore/Delivery/PrivateFolder.h"
#include "KorveloCore/Delivery/UploadErrors.h"
#include "Platform/Files/AtomicFile.h"

#include <QFileInfo>
#include <QUuid>

namespace Uploader {

QString normalisedFolder(const QString &folder)
{
    return QLatin1Char('/') + folder.split(QLatin1Char('/'), Qt::SkipEmptyParts).join(QLatin1Char('/'));
}

QString partName()
{
    // The random id keeps uploads into one folder from sharing a temporary. The name must stay
    // free of blanks, or SftpBatch::listedSizes() would not match its line.
    return QStringLiteral(".kv-") + QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".part");
}

QByteArray transfer(const QString &tool, const QStringList &arguments, const std::optional<QString> &input,
                    const QMap<QString, QString> &env, const ToolCancel &cancel, const QString &server)
{
    try {
        return run(tool, arguments, input, env, cancel, quietLimit());
    } catch (const Failure &failure) {
        // Without a tool's words the failure is already in the program's own, so it passes on
        // unchanged.
        if (failure.toolsWords().isEmpty())
            throw;
        qCWarning(lcDelivery).noquote() << tool << "failed talking to" << server << ":" << failure.toolsWords();
        // The output goes along, since a caller may need it to see how far a batch got.
        throw Failure(UploadErrors::plain(failure.toolsWords(), server), failure.output(), failure.toolsWords());
    }
}

Failure shortArrival(const QString &file, qint64 held, const QString &server)
{
    // The file name and server are filled in by one call, so a "%4" within the file name isn't
    // taken for the server's place.
    return Failure(QStringLiteral("Only %1 of %2 bytes of “%3” reached the server (%4), so it wasn't put in place.")
                       .arg(held)
                       .arg(QFileInfo(file).size())
                       .arg(QFileInfo(file).fileName(), server));
}

void removeLeftParts(const QStringList &names, const QString &folder, const UploadConnection &connection,
                     const std::optional<QString> &password)
{
    try {
        // A Failure here is logged and goes no further, so it can't take the place of the one that
        // led to this cleanup.
        removeRemote(names, folder, connection, password);
    } catch (const Failure &left) {
        qCWarning(lcDelivery).noquote() << "left" << names.join(QStringLiteral(", ")) << "in" << folder << "on" << connection.host
                                        << ":" << left.sentence();
    }
}

void removeRemote(const QStringList &names, const QString &folder, const UploadConnection &connection,
                  const std::optional<QString> &password)
{
    // SFTP gets all names at once. With curl each name is its own call, and the first that throws
    // leaves the later ones untried.
    if (connection.kind == UploadConnection::Kind::sftp)
        sftpRemove(names, folder, connection, password);
    else
        for (const QString &name : names)
            curlRemove(name, folder, connection, password);
}

void upload(const QStringList &files, const QString &folder, const UploadConnection &connection,
            const std::optional<QString> &password, const Progress &progress, const ToolCancel &cancel)
{
    const QString remote = normalisedFolder(folder);
    // The default progress is an empty function, and calling that would throw.
    const Progress reached = [&progress](const QString &file) {
        if (progress)
            progress(file);
    };
    if (connection.kind == UploadConnection::Kind::sftp) {
        sftp(files, remote, connection, password, reached, cancel);
        return;
    }
    for (const QString &file : files) {
        curl(file, remote, connection, password, cancel);
        reached(file);
    }
}

void testConnection(const QString &folder, const UploadConnection &connection, const std::optional<QString> &password)
{
    const PrivateFolder working(QStringLiteral("kv-test-"));
    const QString probe = working.file(QStringLiteral(".kv-connection-test"));
    AtomicFile::write(probe, QByteArrayLiteral("Korvelo checks that it can upload here; this file is removed at once.\n"));
    upload({probe}, folder, connection, password);
    // The upload has given the probe its own file name by now, so that is the name to remove.
    // upload() normalises the folder itself, while removeRemote() expects it done.
    removeRemote({QFileInfo(probe).fileName()}, normalisedFolder(folder), connection, password);
}

} // namespace Uploader
