#include "KorveloCore/Delivery/Uploader.h"

namespace Uploader {

QString normalisedFolder(const QString &folder)
{
    return QLatin1Char('/') + folder.split(QLatin1Char('/'), Qt::SkipEmptyParts).join(QLatin1Char('/'));
}

void upload(const QStringList &files, const QString &folder, const UploadConnection &connection,
            const std::optional<QString> &password, const Progress &progress)
{
    const QString remote = normalisedFolder(folder);
    const auto reached = [&progress](const QString &file) {
        if (progress)
            progress(file);
    };
    if (connection.kind == UploadConnection::Kind::sftp) {
        // One session for the whole list; sftp's exit status speaks for all of it, so no
        // file is known to have arrived before the end.
        sftp(files, remote, connection, password);
        for (const QString &file : files)
            reached(file);
        return;
    }
    for (const QString &file : files) {
        curl(file, remote, connection, password);
        reached(file);
    }
}

} // namespace Uploader
