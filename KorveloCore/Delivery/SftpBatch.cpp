#include "KorveloCore/Delivery/SftpBatch.h"

#include "KorveloCore/Delivery/Uploader.h"

#include <algorithm>

namespace SftpBatch {

namespace {

bool holdsControlCharacter(const QString &path)
{
    return std::any_of(path.cbegin(), path.cend(), [](QChar character) {
        return character.unicode() < 0x20 || character.unicode() == 0x7f;
    });
}

// Between double quotes sftp reads a backslash as an escape and takes glob characters
// ("*", "?", "[") literally, for remote paths and the local path of "put" alike; so only
// the backslash and the quote itself need escaping.
QString quoted(const QString &path)
{
    QString escaped = path;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

} // namespace

QString text(const QString &folder, const QStringList &files)
{
    if (holdsControlCharacter(folder))
        throw Uploader::Failure(QStringLiteral("The folder “%1” holds a control character, so nothing was uploaded.").arg(folder));
    for (const QString &file : files) {
        if (holdsControlCharacter(file))
            throw Uploader::Failure(QStringLiteral("The file “%1” holds a control character in its name, so nothing was uploaded.").arg(file));
    }
    QString batch;
    QString path;
    for (const QString &piece : folder.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        path += QLatin1Char('/') + piece;
        batch += QStringLiteral("-mkdir ") + quoted(path) + QLatin1Char('\n');
    }
    batch += QStringLiteral("cd ") + quoted(folder) + QLatin1Char('\n');
    for (const QString &file : files)
        batch += QStringLiteral("put ") + quoted(file) + QLatin1Char('\n');
    return batch;
}

} // namespace SftpBatch
